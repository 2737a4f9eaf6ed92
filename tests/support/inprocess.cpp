/*
 * Lets a test run program stages inside its own process, in a throwaway directory, against
 * scripted keys and printer answers. Run hands the machine to the test's body. Each key the body
 * reads first triggers the actions due at that point, and a script that runs dry ends the run by
 * an exception that Run turns into a number. The working directory belongs to the whole process,
 * so TempDir objects must end in the reverse order of their creation.
 */
#include "tests/support/inprocess.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace glimmon::testing {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "glimmon-test-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  // mkdtemp has replaced the X's in place, so tmpl now holds the real name.
  path_ = tmpl;
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // The error_code overloads keep a failed cleanup step from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  // Tests may leave read-only folders behind; make them removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path p = path_ / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

void ScriptedKeys::Type(const std::string& text) {
  for (char c : text) keys_.push_back(Key(1, c));
}

void ScriptedKeys::Do(std::function<void()> action) {
  // The position counts keys from the start of the script: after Type("ab") with one key already
  // read it is 1 + 1 = 2. Positions never decrease, so RunActions need only look at the front.
  actions_.emplace_back(taken_ + keys_.size(), std::move(action));
}

void ScriptedKeys::RunActions() {
  while (!actions_.empty() && actions_.front().first <= taken_) {
    auto action = std::move(actions_.front().second);
    // Removed before it runs, so that an action may itself call Do.
    actions_.pop_front();
    action();
  }
}

Key ScriptedKeys::Next(int wait_ms) {
  RunActions();
  if (keys_.empty()) {
    // Only consecutive empty polls with a positive wait count towards the limit; the 2001st
    // throws, and any key read starts the count again.
    waited_ms += wait_ms;
    // Only a loop that does nothing but poll can wait for ever.
    if (wait_ms > 0 && ++idle_polls_ > 2000) throw ScriptExhausted{};
    return {};
  }
  idle_polls_ = 0;
  Key k = keys_.front();
  keys_.pop_front();
  ++taken_;
  return k;
}

bool ScriptedKeys::Waiting(int wait_ms) {
  RunActions();
  if (keys_.empty()) waited_ms += wait_ms;
  return !keys_.empty();
}

// The printer never writes into the report, as the program binds it.
InProcess::InProcess() : printer(OpenPrinterPort((dir.path() / "printer.out").string())) {
  printer.NeverInto(kReportFile);
}

InProcess::InProcess(const std::string& printer_binding) : printer(OpenPrinterPort(printer_binding)) {
  printer.NeverInto(kReportFile);
}

InProcess::InProcess(std::unique_ptr<PrinterPort> port) : printer(std::move(port)) {}

void ScriptedPort::Send(std::string_view bytes) {
  // Failed sends count too, and each uses up its answer: with {5, 0} the first send fails with
  // error 5 and the second is taken.
  ++record_.sends;
  if (next_ < answers_.size())
    if (int error = answers_[next_++]) Raise(error, "the scripted printer fails this send");
  record_.taken.append(bytes);
}

InProcess::~InProcess() { ArmRecovery({}); }

int InProcess::Run(const std::function<void(Glimmon&)>& body) {
  StageScope scope(stage::kMainSequence);  // as the main sequence opens it
  ArmErrorRecovery(g);
  // Any other exception passes through to the test.
  try {
    body(g);
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const ScriptExhausted&) {
    return -2;
  }
  return -1;
}

std::string InProcess::Row(int row) const {
  std::string s = console.screen().RowText(row);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string InProcess::PrinterOutput() const { return dir.Read("printer.out"); }

}  // namespace glimmon::testing
