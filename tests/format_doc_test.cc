// The format document is what readers of catalogs are written from, so its constants must be
// the ones the writer uses.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/scrambler_constants.h"

namespace orvcat {
namespace {

// Values stay as the text found in the document, so a scalar matches only in the exact decimal
// spelling that std::to_string gives.
struct DocConstants {
  std::map<std::string, std::string> scalars;
  std::vector<std::string> tableEntries;
  int blocks = 0;
};

// Carriage returns are stripped too, so a document with CRLF line ends still matches the fence
// lines. A blank line gives "".
std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Reads line by line and skips everything outside the fences. Faults are reported with EXPECT, so
// parsing goes on to the end and one run can show several.
DocConstants ParseConstantsBlocks(std::istream& doc) {
  DocConstants found;
  std::string line;
  bool inBlock = false;
  bool inTable = false;
  while (std::getline(doc, line)) {
    const std::string trimmed = Trim(line);
    if (!inBlock) {
      if (trimmed == "```constants") {
        inBlock = true;
        ++found.blocks;
      }
      continue;
    }
    if (trimmed == "```") {
      inBlock = false;
      inTable = false;
      continue;
    }
    // A line with '=' starts a new entry, one without continues the table. "SubstitutionTable = 0A
    // 1B" then "2C" gives three entries; a scalar line in between would end the table and make
    // "2C" stray. A blank line is stray too, unless it is within the table.
    const size_t equals = trimmed.find('=');
    std::string values = trimmed;
    if (equals != std::string::npos) {
      const std::string name = Trim(trimmed.substr(0, equals));
      values = trimmed.substr(equals + 1);
      inTable = name == "SubstitutionTable";
      if (!inTable) {
        EXPECT_EQ(found.scalars.count(name), 0u) << name << " given twice";
        found.scalars[name] = Trim(values);
        continue;
      }
    }
    EXPECT_TRUE(inTable) << "stray line in the constants block: " << line;
    std::istringstream entries(values);
    for (std::string entry; entries >> entry;) found.tableEntries.push_back(entry);
  }
  EXPECT_FALSE(inBlock) << "the constants block is not closed";
  return found;
}

TEST(FormatDocument, ConstantsBlockMatchesTheCode) {
  std::ifstream doc(std::string(ORVCAT_SOURCE_DIR) + "/docs/catalog-format.md");
  ASSERT_TRUE(doc.is_open());
  const DocConstants found = ParseConstantsBlocks(doc);
  ASSERT_EQ(found.blocks, 1);

  const std::map<std::string, std::string> expected = {
      {"seed0", std::to_string(seed0)},
      {"seed1", std::to_string(seed1)},
      {"seed2", std::to_string(seed2)},
      {"seed3", std::to_string(seed3)},
      {"ADD_COUNTER_LIMIT", std::to_string(ADD_COUNTER_LIMIT)},
      {"HIGH_COUNTER_LIMIT", std::to_string(HIGH_COUNTER_LIMIT)},
      {"LOW_COUNTER_LIMIT", std::to_string(LOW_COUNTER_LIMIT)},
      {"KEY_CAP", std::to_string(KEY_CAP)},
      {"KEY_FLOOR", std::to_string(KEY_FLOOR)},
      {"KEY_RESET_ADDEND", std::to_string(KEY_RESET_ADDEND)},
  };
  // Comparing whole maps also catches a name that only one side has.
  EXPECT_EQ(found.scalars, expected);

  // The loop below indexes 256 entries, so a wrong count must stop the test here.
  ASSERT_EQ(found.tableEntries.size(), 256u);
  for (size_t i = 0; i < 256; ++i) {
    const std::string& entry = found.tableEntries[i];
    // std::stoi alone is too lenient: it would read "1g" as 1, and throw on "zz".
    ASSERT_EQ(entry.size(), 2u) << "entry " << i << ": " << entry;
    ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(entry[0])) &&
                std::isxdigit(static_cast<unsigned char>(entry[1])))
        << "entry " << i << ": " << entry;
    EXPECT_EQ(std::stoi(entry, nullptr, 16), SubstitutionTable[i]) << "entry " << i;
  }
}

}  // namespace
}  // namespace orvcat
