// Printing a finished file through the CUPS command-line client: `lp` hands
// the file (our own PDF, fonts embedded) to a queue as it is, with the
// copies and pages asked for, and the queue's answer comes back as text for
// the person and the log (print_queue_posix.cpp). Windows prints from the
// preview instead; there SendToPrinter says so (print_queue_win32.cpp).
#pragma once

#include <string>

namespace kavrelin::sys {

struct PrintRequest {
  std::string printer;  // the queue's name; empty for the default queue
  int copies = 1;       // 1 to kMostCopies
  std::string pages;    // "1-3,5" (CheckedPageRanges); empty for every page
  std::string title;    // the job's name in the queue
  std::string media;    // the paper the pages are made for ("A4"); empty: the queue's
};

constexpr int kMostCopies = 999;

struct PrintAnswer {
  bool sent = false;  // the queue took the job
  // The queue's answer in one line: "request id is Q-3 (1 file(s))", lp's
  // error, or why lp was not run; a stopped queue that took the job is
  // named as such.
  std::string text;
};

// "" when ranges is a list of pages and page ranges ("1", "2-4", "1-1,3"),
// each from 1 and in order within itself, none past page_count; else what is
// wrong with it, for the person.
std::string CheckPageRanges(const std::string& ranges, int page_count);

// Sends the file to the queue with lp (never through a shell; each value is
// one argument). Never throws for the queue's refusal: that is the answer.
PrintAnswer SendToPrinter(const std::string& path, const PrintRequest& request);

// The default queue's name, "" when there is none (or no lpstat).
std::string DefaultPrinter();

}  // namespace kavrelin::sys
