/*
 * Turns the command line into a ViewOptions. ParseViewOptions runs the shared reader over
 * kOptions, copies the values out, checks those with a fixed set of spellings, and leaves the
 * choice of mode to SettleMode. Errors are neither thrown nor printed here but recorded in
 * options.command, so a caller has to look there before it relies on the other fields.
 */
#include "view/view_options.h"

#include <cstring>
#include <iterator>

namespace orvcat::view {
namespace {

// Each id is also a bit number in command.options, so the ids must stay below 32: kEncodingOption
// is 7 and is tested as 1u << 7, or 128.
enum OptionId {
  kTextOption,
  kCatalogOption,
  kTopicOption,
  kKindOption,
  kIndexSearchOption,
  kCheckOption,
  kHtmlOption,
  kEncodingOption,
  kViKeysOption,
  kChopOption,
};

// The third field marks the options that take a value; the three plain switches leave it out and
// are only ever asked about through Has.
constexpr tools::LongOption kOptions[] = {
    {"text", kTextOption, true},
    {"catalog", kCatalogOption, true},
    {"topic", kTopicOption, true},
    {"kind", kKindOption, true},
    {"index-search", kIndexSearchOption, true},
    {"check", kCheckOption},
    {"html", kHtmlOption, true},
    {"encoding", kEncodingOption, true},
    {"vi-keys", kViKeysOption},
    {"chop-long-lines", kChopOption},
};
constexpr int kMaxOperands = 1;  // [FILE]

// Tells that an option was given even when its value is empty, which ValueOf cannot tell from an
// absent one.
bool Has(const tools::ToolCommand& command, OptionId id) {
  return (command.options & (1u << id)) != 0;
}

// The last value given with option id; an option given twice counts as given last.
std::string ValueOf(const tools::ToolCommand& command, OptionId id) {
  std::string value;
  for (const tools::OptionValue& v : command.values) {
    if (v.id == id) value = v.value;
  }
  return value;
}

// Expects a command line already read for kWork. On a clash of modes it returns with mode still
// kScreens, the value it was initialized to.
void SettleMode(ViewOptions& options) {
  tools::ToolCommand& command = options.command;
  int modes = 0;
  // Counts options, not uses: --topic given twice is one bit and so one mode, while --topic with
  // --check makes two and is refused.
  for (const OptionId id : {kTopicOption, kIndexSearchOption, kCheckOption, kHtmlOption}) {
    modes += Has(command, id) ? 1 : 0;
  }
  if (modes > 1) {
    tools::SetUsageError(command, "--topic, --index-search, --check and --html go one at a time");
    return;
  }
  // At most one of the four is set by now, so the order of these tests decides nothing.
  options.mode = Has(command, kTopicOption)         ? ViewMode::kTopic
                 : Has(command, kIndexSearchOption) ? ViewMode::kIndexSearch
                 : Has(command, kCheckOption)       ? ViewMode::kCheck
                 : Has(command, kHtmlOption)        ? ViewMode::kHtml
                                                    : ViewMode::kScreens;
  if (Has(command, kKindOption) && options.mode != ViewMode::kTopic) {
    tools::SetUsageError(command, "--kind goes with --topic");
  }
  // This leaves the screens and --check as the modes that refuse --encoding.
  if (Has(command, kEncodingOption) && options.mode != ViewMode::kHtml &&
      options.mode != ViewMode::kTopic && options.mode != ViewMode::kIndexSearch) {
    tools::SetUsageError(command, "--encoding goes with --html, --topic or --index-search");
  }
}

}  // namespace

ViewOptions ParseViewOptions(int argc, const char* const* argv) {
  // The empty braces zero the plain fields, so each early return below hands back kScreens, kCp437
  // and false flags wherever nothing was set yet.
  ViewOptions options{};
  options.command = tools::ReadToolCommand(argc, argv, kOptions, std::size(kOptions), kMaxOperands);
  tools::ToolCommand& command = options.command;
  // For any other action only command is filled in.
  if (command.action != tools::ToolAction::kWork) return options;
  options.file = command.operands.empty() ? "" : command.operands[0];
  options.text = ValueOf(command, kTextOption);
  options.catalog = ValueOf(command, kCatalogOption);
  // With neither option given this looks up --index-search and gets an empty name; with both,
  // SettleMode refuses the pair.
  options.name = ValueOf(command, Has(command, kTopicOption) ? kTopicOption : kIndexSearchOption);
  options.htmlDir = ValueOf(command, kHtmlOption);
  const std::string kind = ValueOf(command, kKindOption);
  options.kind = kind.empty() ? '\0' : kind[0];
  // The size test must come first: strchr also finds the terminating zero, so an empty value would
  // otherwise pass as a kind. Lower-case letters and longer values such as TM are refused.
  if (Has(command, kKindOption) && (kind.size() != 1 || std::strchr("TMNC", kind[0]) == nullptr)) {
    tools::SetUsageError(command, "--kind takes T, M, N or C");
    return options;
  }
  const std::string encoding = ValueOf(command, kEncodingOption);
  // Kept apart from encoding because --encoding=cp437 and no option at all both end in kCp437.
  options.encodingGiven = Has(command, kEncodingOption);
  options.viKeys = Has(command, kViKeysOption);
  options.chopLongLines = Has(command, kChopOption);
  if (encoding.empty() || encoding == "cp437") {
    options.encoding = TextEncoding::kCp437;
  } else if (encoding == "latin1") {
    options.encoding = TextEncoding::kLatin1;
  } else if (encoding == "utf-8") {
    options.encoding = TextEncoding::kUtf8;
  } else {
    tools::SetUsageError(command, "--encoding takes cp437, latin1 or utf-8");
    return options;
  }
  // Any one of the three is enough to go on: --catalog=HELP.cat alone passes.
  if (options.file.empty() && options.text.empty() && options.catalog.empty()) {
    tools::SetUsageError(command, "missing file operand");
    return options;
  }
  // Runs last, so a command line refused above keeps kScreens whatever mode it asked for.
  SettleMode(options);
  return options;
}

// Returns a string literal, which the caller must not free. The option rows repeat kOptions and
// the values accepted above by hand, so a change to either has to be made here too.
const char* ViewUsageText() {
  return "Usage: orvcat-view [OPTION]... [FILE]\n"
         "Read a help text through its orvcat catalog: its menus, its index and its topics.\n"
         "\n"
         "FILE is the catalog or its text; the other is found in the same folder by the\n"
         "name's base (the file name up to its first '.'): HELP.TXT opens HELP.cat.\n"
         "On a terminal, show the main menu; each record is checked where it leads, and\n"
         "the second row says how many lead elsewhere.\n"
         "\n"
         "      --text=FILE           the text, where FILE does not tell\n"
         "      --catalog=FILE        the catalog, where FILE does not tell\n"
         "      --topic=NAME          print the topic NAME on standard output\n"
         "      --kind=T|M|N|C        with --topic: the kind of record, where names repeat\n"
         "      --index-search=NAME   print the topic of the first index entry NAME matches\n"
         "      --check               check the catalog against its text, as orvcat-dump does\n"
         "      --html=DIR            write the help as web pages into DIR\n"
         "      --encoding=ENCODING   the text's characters, cp437, latin1 or utf-8,\n"
         "                            written as UTF-8 (--topic, --index-search: with\n"
         "                            LF line ends; --html: cp437 the default)\n"
         "      --vi-keys             on the screens: j and k move, g and G go to the top\n"
         "                            and the bottom, n and N find the next and previous\n"
         "                            match, o goes to a topic by name\n"
         "      --chop-long-lines     on the screens: cut long lines at the width, Left\n"
         "                            and Right move half a width sideways (they wrap\n"
         "                            otherwise)\n"
         "      --help                display this help and exit\n"
         "      --version             output version information and exit\n"
         "\n"
         "Exit status: 0 if the topic was found, the catalog matches or the pages were\n"
         "written from a catalog whose every record leads to its own marker line; 1 if no\n"
         "record has that name, or the catalog is stale; 2 if a file cannot be read, the\n"
         "catalog is malformed, or the command line is wrong.\n";
}

}  // namespace orvcat::view
