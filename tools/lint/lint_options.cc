/*
 * Turns the command line into a LintOptions in two steps. ReadToolCommand sorts the arguments by
 * kOptions into option bits, values and operands; ReadLintOptions then applies the rules of this
 * program, on --lsp, on the need for a TEXT and on the names of encodings and warning kinds.
 * ParseLintOptions stands in front and drops a trailing "--stdio". What is wrong is not printed
 * here but recorded in options.command through SetUsageError.
 */
#include "lint/lint_options.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace orvcat::lint {
namespace {

// Each id is also a bit position in command.options (1u << id), so the ids must stay distinct and
// below the width of unsigned.
enum OptionId {
  kJsonOption,
  kSummaryOption,
  kWarnOption,
  kNoWarnOption,
  kLspOption,
  kEncodingOption
};

constexpr tools::LongOption kOptions[] = {{"json", kJsonOption},
                                          {"summary", kSummaryOption},
                                          {"warn", kWarnOption, true, 'W'},
                                          {"no-warn", kNoWarnOption, true},
                                          {"lsp", kLspOption},
                                          {"encoding", kEncodingOption, true}};

// An array rather than a pointer, so that sizeof gives the prefix's length: 4 with the NUL, 3
// without.
constexpr char kNoPrefix[] = "no-";

// The encoding named name, as --encoding takes it. False for any other name.
bool EncodingNamed(const char* name, ColumnEncoding* columns) {
  if (std::strcmp(name, "utf-8") == 0 || std::strcmp(name, "utf8") == 0) {
    *columns = ColumnEncoding::kBytes;
  } else if (std::strcmp(name, "latin1") == 0) {
    *columns = ColumnEncoding::kLatin1;
  } else if (std::strcmp(name, "cp437") == 0) {
    *columns = ColumnEncoding::kCp437;
  } else {
    // *columns keeps its earlier value here.
    return false;
  }
  return true;
}

// Turns the warning kind of one -W or --no-warn argument off, or on again ("-W KIND"), as
// compilers do; the last one for a kind holds. False: no warning kind has that name, which
// *name is then, without its "no-".
bool SetWarning(LintOptions& options, const tools::OptionValue& given, const char** name_out) {
  const char* name = given.value;
  bool off = given.id == kNoWarnOption;
  // Only -W strips the prefix: "-W no-cut-name" looks up "cut-name" and turns it off. The argument
  // of --no-warn is looked up whole, as a kind whose own name begins with "no-" needs.
  if (!off && std::strncmp(name, kNoPrefix, sizeof kNoPrefix - 1) == 0) {
    name += sizeof kNoPrefix - 1;
    off = true;
  }
  *name_out = name;
  FindingKind kind{};
  if (!WarningKindNamed(name, &kind)) return false;
  // Written for on as well as off, so "-W no-cut-name -W cut-name" ends with the kind on.
  options.off[static_cast<int>(kind)] = off;
  return true;
}

// The whole option word when --lsp is the only option given: 1 << 4, or 16. With --json as well
// the word is 17, which has the bit but is not equal.
constexpr unsigned kLspAlone = 1u << kLspOption;

LintOptions ReadLintOptions(int argc, const char* const* argv) {
  LintOptions options{};
  options.command =
      tools::ReadToolCommand(argc, argv, kOptions, std::size(kOptions), tools::kAnyOperands);
  tools::ToolCommand& command = options.command;
  // --lsp is taken as getopt_long takes every option, by any prefix that names it alone
  // ("--ls", "--l"); only with nothing else does it serve.
  if (command.action == tools::ToolAction::kWork && (command.options & kLspAlone) != 0) {
    if (command.options == kLspAlone && command.operands.empty()) {
      options.languageServer = true;
    } else {
      tools::SetUsageError(command, "--lsp takes no TEXT and no other option");
    }
  } else if (command.action == tools::ToolAction::kWork && command.operands.empty()) {
    // Reached only without --lsp, since a server takes no TEXT.
    tools::SetUsageError(command, "missing text operand");
  }
  if (command.action == tools::ToolAction::kWork) {
    // The first bad value ends the loop, so its message is the one recorded and later values are
    // not looked at.
    for (const tools::OptionValue& given : command.values) {
      char error[tools::kOptionErrorStorage];
      // Whatever is not an encoding is taken for a warning kind; a new option with a value needs
      // its own branch before that.
      if (given.id == kEncodingOption) {
        if (EncodingNamed(given.value, &options.columns)) continue;
        std::snprintf(error, sizeof error,
                      "no encoding '%s'; --encoding takes cp437, latin1 or utf-8", given.value);
        tools::SetUsageError(command, error);
        break;
      }
      const char* name = given.value;
      // SetWarning moves name past a stripped "no-" even when it fails, so the message for "-W
      // no-foo" quotes 'foo'.
      if (SetWarning(options, given, &name)) continue;
      std::snprintf(error, sizeof error, "no warning kind '%s'; orvcat-lint --help lists them",
                    name);
      tools::SetUsageError(command, error);
      break;
    }
  }
  options.json = (command.options & (1u << kJsonOption)) != 0;
  options.summary = (command.options & (1u << kSummaryOption)) != 0;
  return options;
}

}  // namespace

LintOptions ParseLintOptions(int argc, const char* const* argv) {
  // The "--stdio" that some clients add after --lsp names the transport the server always
  // uses; it is no option of the command line.
  constexpr int kWithStdio = 3;
  // Exactly the program name, one option and "--stdio", in that order. The shortened line is
  // parsed in full, so a prefix such as "--ls" works here too.
  if (argc == kWithStdio && std::strcmp(argv[2], "--stdio") == 0) {
    const LintOptions server = ReadLintOptions(argc - 1, argv);
    if (server.languageServer) return server;
  }
  // When the first argument is not --lsp, the line is read again with its "--stdio", so the result
  // describes what was really typed.
  return ReadLintOptions(argc, argv);
}

// The error for an unknown warning kind sends the user to this text, so the list of KINDs must
// follow the names that WarningKindNamed takes, and the ENC names those of EncodingNamed.
const char* UsageText() {
  return "Usage: orvcat-lint [OPTION]... TEXT...\n"
         "  or:  orvcat-lint --lsp\n"
         "Report every problem of a help text before orvcat builds its catalog.\n"
         "\n"
         "Reads each TEXT exactly as orvcat reads it and prints, in text order,\n"
         "TEXT:LINE:COLUMN: error: ...    for every limit that stops orvcat (the first\n"
         "                                carries orvcat's own message),\n"
         "TEXT:LINE:COLUMN: warning: ...  for what orvcat builds but likely not as meant,\n"
         "TEXT:LINE:COLUMN: note: ...     for the lines an error or warning refers to.\n"
         "\n"
         "With TEXT -, reads standard input.\n"
         "\n"
         "      --summary         after the findings, print the headroom of every limit\n"
         "                        per TEXT\n"
         "      --json            print one JSON document instead of text\n"
         "      --lsp             serve the Language Server Protocol on standard input\n"
         "                        and output\n"
         "      --encoding=ENC    count columns as an editor that decodes TEXT as ENC\n"
         "                        (cp437, latin1 or utf-8) and holds it in UTF-8 does,\n"
         "                        as Vim does; without it, columns count bytes\n"
         "  -W no-KIND, --no-warn=KIND\n"
         "                        leave out the warnings of KIND and their notes;\n"
         "                        -W KIND takes them back; errors always show\n"
         "      --help            display this help and exit\n"
         "      --version         output version information and exit\n"
         "\n"
         "Warning KINDs: cut-name, unclosed-name, empty-name, blank-name, control-in-name,\n"
         "nul-in-marker, kind-without-bar, extra-cells, doubled-bar, passed-over,\n"
         "ambiguous-row, control-before-marker, byte-order-mark, lost-items,\n"
         "long-marker-line, mid-line-marker, lone-cr, cr-line-ends, early-end,\n"
         "early-end-marker, duplicate-name, no-marker-lines, cr-in-marker-line,\n"
         "utf8-in-name.\n"
         "\n"
         "Exit status: 0 if nothing was found, 1 if there were warnings only, 2 if orvcat\n"
         "would stop on some TEXT, a TEXT cannot be read, or the command line is wrong.\n";
}

}  // namespace orvcat::lint
