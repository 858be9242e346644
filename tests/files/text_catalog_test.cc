// Which catalog orvcat makes of a text, and which file names it refuses: the rule the server
// and the viewer share, held to the prompt that takes the typed name.

#include "files/text_catalog.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "driver/screens.h"
#include "files/base_name.h"
#include "support/case_name.h"
#include "support/scripted_backend.h"

namespace orvcat::testing {
namespace {

struct NameCase {
  const char* what;
  std::string path;
  NameRefusal refusal;
  std::string catalog;  // the catalog's path, "" when refused
  std::string message;  // CantCatalogText with the name shown as it is
};

const NameCase kNames[] = {
    {"extension dropped", "HELP.TXT", NameRefusal::kNone, "HELP.cat", ""},
    {"lower case kept", "dir/report.txt", NameRefusal::kNone, "dir/report.cat", ""},
    // The first dot of the name, never one of the folder.
    {"dot in the folder", "v1.0/NOTES", NameRefusal::kNone, "v1.0/NOTES.cat", ""},
    {"several dots", "/t/a.b.c", NameRefusal::kNone, "/t/a.cat", ""},
    {"leading dot", "x/.hidden", NameRefusal::kNone, "x/.cat", ""},
    {"twelve characters", "ABCDEFGHIJKL", NameRefusal::kNone, "ABCDEFGHIJKL.cat", ""},
    {"esc tab and high bytes", "\x1b\t\x80\xff.T", NameRefusal::kNone, "\x1b\t\x80\xff.cat", ""},
    {"thirteen characters", "d/ABCDEFGH.TXTX", NameRefusal::kTooLong, "",
     "orvcat cannot catalog 'ABCDEFGH.TXTX': its prompt takes a file name of at most 12 "
     "characters, and this one has 13"},
    // Cut at 12, it would be the catalog of another text named ABCDEFGHIJKL.
    {"fourteen before the extension", "d/ABCDEFGHIJKLMN.TXT", NameRefusal::kTooLong, "",
     "orvcat cannot catalog 'ABCDEFGHIJKLMN.TXT': its prompt takes a file name of at most 12 "
     "characters, and this one has 18"},
    {"bell byte", "A\aB.TXT", NameRefusal::kKeyByte, "",
     "orvcat cannot catalog 'A\aB.TXT': the name holds the byte 0x07, which its prompt takes "
     "as a key, never as a character"},
    {"line feed", "A\nB", NameRefusal::kKeyByte, "",
     "orvcat cannot catalog 'A\nB': the name holds the byte 0x0a, which its prompt takes as a "
     "key, never as a character"},
    {"delete", "AB\x7f", NameRefusal::kKeyByte, "",
     "orvcat cannot catalog 'AB\x7f': the name holds the byte 0x7f, which its prompt takes as a "
     "key, never as a character"},
    {"too long wins over a key byte", "\r23456789ABCD", NameRefusal::kTooLong, "",
     "orvcat cannot catalog '\r23456789ABCD': its prompt takes a file name of at most 12 "
     "characters, and this one has 13"},
    {"folder alone", "dir/", NameRefusal::kEmpty, "",
     "orvcat cannot catalog '': the file name is empty"},
};

class TextCatalogs : public ::testing::TestWithParam<NameCase> {};

TEST_P(TextCatalogs, FollowOrvcatsNameRules) {
  const NameCase& c = GetParam();
  const TextCatalog catalog = CatalogOfText(c.path);
  EXPECT_EQ(catalog.refusal, c.refusal);
  EXPECT_EQ(catalog.path, c.catalog);
  EXPECT_EQ(CantCatalogText(catalog, catalog.name), c.message);
}

INSTANTIATE_TEST_SUITE_P(Files, TextCatalogs, ::testing::ValuesIn(kNames),
                         NameFrom<&NameCase::what>());

// What orvcat's prompt stores when name is typed and Enter pressed.
std::string TypedAtThePrompt(const std::string& name) {
  ScriptedBackend backend(name + "\r");
  Console console;
  OpenConsole(console, backend);
  EXPECT_EQ(SetUpScreen(console), 0);
  char typed[kTypedNameStorage];
  AskTextFileName(console, typed);
  return typed;
}

// The rule takes exactly the names the prompt stores as typed: every byte between two
// letters, and names of 12 and 13 characters.
TEST(TypedNames, AreRefusedExactlyWhereThePromptCannotTakeThem) {
  for (int byte = 1; byte < 256; ++byte) {
    const std::string name = std::string("A") + static_cast<char>(byte) + "B";
    SCOPED_TRACE(byte);
    EXPECT_EQ(TypedAtThePrompt(name) == name, RefusalOfTypedName(name) == NameRefusal::kNone);
  }
  for (const std::string name : {"ABCDEFGH.TXT", "ABCDEFGH.TXTX"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(TypedAtThePrompt(name) == name, RefusalOfTypedName(name) == NameRefusal::kNone);
  }
}

}  // namespace
}  // namespace orvcat::testing
