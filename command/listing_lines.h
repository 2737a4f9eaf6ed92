// The listing's lines as glimmon-command writes them: the one definition
// that glimmon reads them back with, its writers named here.
#pragma once
#include "dirlisting/entry_line.h"
#include "dirlisting/layout.h"

namespace glimmon::command {

using dirlisting::AppendEntry;
using dirlisting::AppendFree;
using dirlisting::AppendGrandTotalHeading;
using dirlisting::AppendHeader;
using dirlisting::AppendSummary;
using dirlisting::ByteCount;
using dirlisting::kEol;
using dirlisting::PutEntry;

}  // namespace glimmon::command
