#include "common/command_line.h"

#include <cstdio>
#include <cstring>

namespace orvcat::tools {
namespace {

// getopt_long reports a long option by this value plus its index, far from any short option
// character, so that "--json=x" is told apart from an unknown "-j".
constexpr int kFirstLongValue = 0x100;
// A leading "-" has getopt hand out the operands in order, one at a time, whatever
// POSIXLY_CORRECT says; the ':' after it has a missing argument reported as ':'.
constexpr char kShortOptionsStart[] = "-:";
constexpr int kOperandValue = 1;
// The ids of the options every tool has, apart from those of its own table.
constexpr int kHelpId = -1;
constexpr int kVersionId = -2;
constexpr int kStandardOptions = 2;

ToolCommand UsageError(ToolCommand command, const char* format, const char* what) {
  command.action = ToolAction::kUsageError;
  std::snprintf(command.error, sizeof command.error, format, what);
  return command;
}

}  // namespace

ToolCommand ReadToolCommand(int argc, const char* const* argv, const LongOption* options, int count,
                            int max_operands) {
  LongOption all[kLongOptionCapacity] = {{"help", kHelpId}, {"version", kVersionId}};
  int known = kStandardOptions;
  for (int i = 0; i < count && known < kLongOptionCapacity; ++i) all[known++] = options[i];
  ToolCommand command{};
  command.action = ToolAction::kWork;
  CommandLine line(argc, argv, all, known);
  for (Argument arg = line.Next(); arg.kind != ArgumentKind::kEnd; arg = line.Next()) {
    if (arg.kind == ArgumentKind::kError) return UsageError(command, "%s", line.error());
    if (arg.kind == ArgumentKind::kOperand) {
      if (static_cast<int>(command.operands.size()) == max_operands) {
        return UsageError(command, "extra operand '%s'", arg.operand);
      }
      command.operands.push_back(arg.operand);
    } else if (arg.option == kHelpId || arg.option == kVersionId) {
      command.action = arg.option == kHelpId ? ToolAction::kHelp : ToolAction::kVersion;
      return command;
    } else {
      command.options |= 1u << arg.option;
      if (arg.operand != nullptr) command.values.push_back({arg.option, arg.operand});
    }
  }
  return command;
}

void SetUsageError(ToolCommand& command, const char* error) {
  command = UsageError(command, "%s", error);
}

CommandLine::CommandLine(int argc, const char* const* argv, const LongOption* options, int count)
    : options_(options), count_(count < kLongOptionCapacity ? count : kLongOptionCapacity) {
  for (int i = 0; i < argc; ++i) argv_.push_back(const_cast<char*>(argv[i]));
  argv_.push_back(nullptr);
  char* shorts = std::strcpy(shortOptions_, kShortOptionsStart) + sizeof kShortOptionsStart - 1;
  for (int i = 0; i < count_; ++i) {
    const LongOption& o = options[i];
    longOptions_[i] = {o.name, o.argument ? required_argument : no_argument, nullptr,
                       kFirstLongValue + i};
    if (o.shortName == '\0') continue;
    *shorts++ = o.shortName;
    if (o.argument) *shorts++ = ':';
  }
  *shorts = '\0';
  longOptions_[count_] = {nullptr, 0, nullptr, 0};
  // 0, not 1: glibc then starts afresh, as a second reader in one process needs.
  optind = 0;
  opterr = 0;
}

Argument CommandLine::Next() {
  const int argc = static_cast<int>(argv_.size()) - 1;
  if (optionsEnded_) {
    if (optind >= argc) return {ArgumentKind::kEnd, 0, nullptr};
    return {ArgumentKind::kOperand, 0, argv_[optind++]};
  }
  const int c = getopt_long(argc, argv_.data(), shortOptions_, longOptions_, nullptr);
  if (c == -1) {
    // The end, or "--": what follows it is all operands.
    optionsEnded_ = true;
    return Next();
  }
  if (c == kOperandValue) return {ArgumentKind::kOperand, 0, optarg};
  if (c >= kFirstLongValue && c < kFirstLongValue + count_) {
    return {ArgumentKind::kOption, options_[c - kFirstLongValue].id, optarg};
  }
  if (c != '?' && c != ':') {
    for (int i = 0; i < count_; ++i) {
      if (options_[i].shortName == c) return {ArgumentKind::kOption, options_[i].id, optarg};
    }
  }
  if (c == ':') return MissingArgument(optopt);
  return Fail(optopt);
}

Argument CommandLine::Fail(int short_option) {
  if (short_option >= kFirstLongValue) {
    std::snprintf(error_, sizeof error_, "option '--%s' doesn't allow an argument",
                  options_[short_option - kFirstLongValue].name);
  } else if (short_option != 0) {
    std::snprintf(error_, sizeof error_, "invalid option -- '%c'", short_option);
  } else {
    // A long option that names none, or more than one; getopt has stepped past it.
    const char* arg = argv_[optind - 1];
    std::snprintf(error_, sizeof error_,
                  IsAmbiguous(arg) ? "option '%s' is ambiguous" : "unrecognized option '%s'", arg);
  }
  return {ArgumentKind::kError, 0, nullptr};
}

Argument CommandLine::MissingArgument(int short_option) {
  if (short_option >= kFirstLongValue) {
    std::snprintf(error_, sizeof error_, "option '--%s' requires an argument",
                  options_[short_option - kFirstLongValue].name);
  } else {
    std::snprintf(error_, sizeof error_, "option requires an argument -- '%c'", short_option);
  }
  return {ArgumentKind::kError, 0, nullptr};
}

bool CommandLine::IsAmbiguous(const char* arg) const {
  const char* name = arg + 2;
  const size_t length = std::strcspn(name, "=");
  int matches = 0;
  for (int i = 0; i < count_; ++i) {
    if (std::strncmp(options_[i].name, name, length) == 0) ++matches;
  }
  return matches > 1;
}

}  // namespace orvcat::tools
