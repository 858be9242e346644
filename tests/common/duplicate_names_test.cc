#include "common/duplicate_names.h"

#include <gtest/gtest.h>

#include <string>

namespace orvcat {
namespace {

TEST(IsDuplicateNameTest, OnlyItemsAReaderPicksByNameAndOfOneKindCanBeConfused) {
  struct Case {
    char kindA;
    std::string nameA;
    char kindB;
    std::string nameB;
    bool duplicate;
  };
  const Case cases[] = {
      // The kinds picked by name, each among its own kind.
      {'M', "SETUP", 'M', "SETUP", true},
      {'N', "INDEX", 'N', "INDEX", true},
      {'T', "WELCOME", 'T', "WELCOME", true},
      {'C', "HELP", 'C', "HELP", true},
      // S and A records carry no offset: nothing is sought through their names.
      {'S', "KEYS", 'S', "KEYS", false},
      {'A', "ABOUT", 'A', "ABOUT", false},
      {'C', "HELP", 'S', "HELP", false},
      {'S', "HELP", 'A', "HELP", false},
      {'A', "HELP", 'C', "HELP", false},
      // Different lists are looked up apart, and a group's T item heads it, not one of its M's.
      {'T', "SETUP", 'N', "SETUP", false},
      {'T', "SETUP", 'M', "SETUP", false},
      // Names compare by their stored bytes, whole.
      {'M', "SETUP", 'M', "SETUPS", false},
      {'M', "SETUPS", 'M', "SETUP", false},
      {'M', "SAFETY", 'M', "SAFETY\n", false},
      {'M', "SAFETY\n", 'M', "SAFETY\n", true},
      {'N', "\x81\xC4", 'N', "\x81\xC4", true},
      {'N', "\x81\xC4", 'N', "\x81\xC5", false},
      {'T', "ABCDEFGHIJKL", 'T', "ABCDEFGHIJKL", true},
      // Two items without a name: each is a fault of its own, not a name seen twice.
      {'M', "", 'M', "", false},
      {'T', "", 'T', "", false},
      // Letters that are no kind never take part.
      {'X', "A", 'X', "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDuplicateName(c.kindA, c.nameA.c_str(), c.kindB, c.nameB.c_str()), c.duplicate)
        << c.kindA << " \"" << c.nameA << "\" and " << c.kindB << " \"" << c.nameB << "\"";
  }
}

TEST(FormatDuplicateNameTest, OneWordingWithTheGroupSaidForMItems) {
  struct Case {
    const char* subject;
    char kind;
    int64_t line;
    const char* message;
  };
  const Case cases[] = {
      {"M item \"X\"", 'M', 2,
       "M item \"X\" has the same name as the M item of line 2 in the same group; a reader "
       "cannot tell them apart"},
      {"T list record T \"ONE\"", 'T', 12345678901LL,
       "T list record T \"ONE\" has the same name as the T item of line 12345678901; a reader "
       "cannot tell them apart"},
  };
  for (const Case& c : cases) {
    char out[kDuplicateMessageStorage];
    const int length = FormatDuplicateName(out, sizeof out, c.subject, c.kind, c.line);
    EXPECT_STREQ(out, c.message);
    EXPECT_EQ(length, static_cast<int>(std::string(c.message).size()));
  }
}

}  // namespace
}  // namespace orvcat
