// orvcat-view: reads a help text through its catalog, on the terminal, on standard output or
// as web pages.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "common/name_escape.h"
#include "common/tool_exit.h"
#include "dump/check_run.h"
#include "view/help_book.h"
#include "view/help_files.h"
#include "view/html_export.h"
#include "view/read_book.h"
#include "view/topic_output.h"
#include "view/view_options.h"

namespace {

using namespace orvcat::view;
using orvcat::tools::kStatusTrouble;

// Finds the catalog and its text, opens both as the one static book, and then lets the mode choose
// what is done with it: a check, one topic on standard output, an export to web pages or, failing
// those, the reader. The book must be open before any mode runs, since they all read it. Failures
// are said on standard error where they are found, and the status travels back up to main.
constexpr int kStatusFound = 0;
constexpr int kStatusNotFound = 1;
constexpr int kStatusNotWritten = 1;  // the site, which is left as it was

// The records, their places and the open text, in static storage.
HelpBook book;

// Writes line as it is after the program's name, so names inside it have to be escaped by the time
// they get here.
void Say(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", kProgramName, line.c_str());
}

// A record of kind 'T' named Intro gives: T record "Intro". The name is escaped, the kind goes in
// unchanged.
std::string RecordName(const orvcat::ItemRecord& record) {
  char escaped[orvcat::tools::kEscapedNameStorage];
  orvcat::tools::EscapeName(record.name, escaped);
  return std::string(1, record.kind) + " record \"" + escaped + "\"";
}

// Where the record's offset leads is settled before any text is written: an impossible place ends
// here, one that leads elsewhere is only reported.
int PrintTopic(RecordRef ref) {
  const orvcat::ItemRecord& record = RecordOf(book, ref);
  if (PlaceOfRecord(book, ref) == RecordPlace::kImpossible) {
    // No text is read: the fault is the catalog's, a negative offset one orvcat never writes.
    Say(orvcat::tools::EscapeFileName(book.catalogPath.c_str()) + ": " + RecordName(record) + " " +
        OffsetFault(book, ref) + " (build the catalog again with orvcat)");
    // A negative offset is trouble; any other impossible place counts as a topic not found.
    return record.offset < 0 ? kStatusTrouble : kStatusNotFound;
  }
  // Only a notice: the text at the offset is still written, and the status can still be 0.
  if (PlaceOfRecord(book, ref) == RecordPlace::kElsewhere) {
    Say(RecordName(record) + " leads elsewhere: offset " + std::to_string(record.offset) +
        " does not follow its marker line in " +
        orvcat::tools::EscapeFileName(book.textPath.c_str()) +
        " (build the catalog again with orvcat)");
  }
  // A terminal gets the symbols form; a file or a pipe gets the raw one.
  const TopicForm form = ::isatty(STDOUT_FILENO) ? TopicForm::kSymbols : TopicForm::kRaw;
  const TopicWrite write = WriteTopic(book.text, record.offset, STDOUT_FILENO, form);
  if (write.end == TopicEnd::kReadError) {
    Say(orvcat::tools::EscapeFileName(book.textPath.c_str()) + ": read error");
    return kStatusTrouble;
  }
  if (!write.written) {
    Say("write error");
    return kStatusTrouble;
  }
  return kStatusFound;
}

// Looks the name up among the topics, with its kind, or in the index, by the mode. Both searches
// fill ref, which is used only when one of them succeeded.
int Topic(const ViewOptions& options) {
  RecordRef ref{};
  const bool found = options.mode == ViewMode::kTopic
                         ? FindTopic(book, options.name, options.kind, ref)
                         : SearchIndex(book, options.name, -1, ref);
  if (!found) {
    const std::string what = options.mode == ViewMode::kTopic ? "no topic" : "no index entry";
    Say(what + " \"" + orvcat::tools::EscapeFileName(options.name.c_str()) + "\" in " +
        orvcat::tools::EscapeFileName(book.catalogPath.c_str()));
    return kStatusNotFound;
  }
  return PrintTopic(ref);
}

int Html(const ViewOptions& options) {
  // A file-size limit then fails the write, which is said, instead of killing the export.
  std::signal(SIGXFSZ, SIG_IGN);
  const HtmlOutcome outcome = ExportHtml(book, options.htmlDir, options.encoding);
  if (!outcome.error.empty()) {
    Say(outcome.error);
    // A fault in the text is told apart from a site that could not be written, which gives 1.
    return outcome.textFault ? kStatusTrouble : kStatusNotWritten;
  }
  // The export had no error here, yet records that lead elsewhere still make the status 1, so a
  // calling script can notice them.
  if (book.elsewhere > 0) {
    Say(ElsewhereNotice(book));
    return 1;
  }
  return kStatusFound;
}

int Run(const ViewOptions& options) {
  // An answered command ends the run before any help file is looked for.
  if (const std::optional<int> status =
          orvcat::tools::AnswerCommand(kProgramName, options.command, ViewUsageText())) {
    return *status;
  }
  const HelpFiles files = FindHelpFiles(options.file, options.text, options.catalog);
  if (!files.error.empty()) {
    Say(files.error);
    return kStatusTrouble;
  }
  if (const OpenError error = OpenHelpBook(files.catalog.c_str(), files.text.c_str(), book);
      !error.empty()) {
    Say(error);
    return kStatusTrouble;
  }
  switch (options.mode) {
    case ViewMode::kCheck:
      return orvcat::dump::RunCatalogCheck(kProgramName, book.catalog.contents,
                                           book.catalogPath.c_str(), book.textPath.c_str(), false);
    case ViewMode::kTopic:
    case ViewMode::kIndexSearch:
      return Topic(options);
    case ViewMode::kHtml:
      return Html(options);
    // Leaves the switch for ReadBook below, whose result becomes the status.
    case ViewMode::kScreens:
      break;
  }
  return ReadBook(book);
}

}  // namespace

int main(int argc, char** argv) {
  const int status = Run(ParseViewOptions(argc, argv));
  return orvcat::tools::FinishOutput(kProgramName, status);
}
