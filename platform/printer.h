// The printer channel: the 80-column line rule of the first parallel port,
// CR LF line ends, raw bytes, and the port that receives them.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace glimmon {

// How long a port may take nothing before it is not answering, and how
// long a spooler may go on after its job before it is left to print alone.
inline constexpr std::chrono::milliseconds kPrinterPatience{3000};

// Where printed bytes go. Send raises 24 (not answering), 25 (fault) or
// 27 (out of paper); a failed Send may be repeated whole.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual void Send(std::string_view bytes) = 0;
  // One printout is over (a spooler command receives it as one job).
  virtual void EndJob() {}
  // Tests shorten the patience so that a stall costs milliseconds.
  void SetPatience(std::chrono::milliseconds patience) { patience_ = patience; }
  // A file the port must never write into, under whatever name it is bound
  // (the report: printing it into itself would feed on itself): a fault.
  void NeverInto(std::string name) { never_into_ = std::move(name); }

 protected:
  std::chrono::milliseconds patience_ = kPrinterPatience;
  std::string never_into_;
};

// The port named by GLIMMON_PRINTER: a device or file path, or "|command"
// whose standard input receives each printout; unset, /dev/usb/lp0 if it
// exists, else /dev/lp0.
std::unique_ptr<PrinterPort> OpenPrinterPort();
std::unique_ptr<PrinterPort> OpenPrinterPort(const std::string& binding);

// The bytes that go out for one piece at printer column `column` (0 = at
// the start of a line), and the column after them. After a printable byte
// (32 or above) brings the column to 80 a CR LF follows by itself; a piece
// longer than the room left on a line that already holds characters is
// preceded by CR LF; bytes below 32 take no column, CR sets it back to 0.
std::string LayOutPiece(std::string_view piece, bool line_end, int& column);

class Printer {
 public:
  explicit Printer(std::unique_ptr<PrinterPort> port) : port_(std::move(port)) {}
  // Each is one step, sent whole again on Retry.
  void Print(std::string_view text);      // no line end
  void PrintLine(std::string_view text = {});
  void EndJob();
  int Column() const { return column_; }
  void SetPatience(std::chrono::milliseconds patience) { port_->SetPatience(patience); }
  void NeverInto(std::string name) { port_->NeverInto(std::move(name)); }

 private:
  void Send(std::string_view text, bool line_end);

  std::unique_ptr<PrinterPort> port_;
  int column_ = 0;
};

}  // namespace glimmon
