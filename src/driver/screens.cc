#include "driver/screens.h"

#include "files/base_name.h"
#include "run/catalog_run.h"

namespace orvcat {
namespace {

constexpr int kDefaultColour = -1;
constexpr char kPrompt[] = "ENTER TEXT FILE DOS NAME.....";
constexpr char kWorkingLine[] = "Catalog of Text File Locations being created.";
constexpr int kPromptRow = 2;
constexpr int kPromptBoxColumn = 38;

// Writes count spaces at (row, col) in the current text attribute.
void Blank(Console& console, int row, int col, int count) {
  char spaces[kWindowCols + 1];
  for (int i = 0; i < count; ++i) spaces[i] = ' ';
  spaces[count] = '\0';
  WriteText(console, row, col, spaces, kDefaultColour, kDefaultColour);
}

void Text(Console& console, int row, int col, const char* text) {
  WriteText(console, row, col, text, kDefaultColour, kDefaultColour);
}

}  // namespace

int SetUpScreen(Console& console) {
  Window* window = MakeWindow(console, kWindowRows, kWindowCols, kAttrCyan);
  // Without a window every later operation would be refused and the typed name would be
  // empty; ending here with the library's number says more than a run on nothing.
  if (window == nullptr) return console.errorNumber;
  WindowLocation location{QueryDisplay(console), 0, 0};
  if (DisplayWindow(console, window, location) == nullptr) return console.errorNumber;
  return 0;
}

void AskTextFileName(Console& console, char* typed_name) {
  Text(console, 0, 10, kBanner);
  Text(console, kPromptRow, 10, kPrompt);
  for (int row = 3; row <= 14; ++row) Blank(console, row, 0, 29);
  WriteText(console, kPromptRow, kPromptBoxColumn, "             ", 0, 7);
  PlaceCursor(console, kPromptRow, kPromptBoxColumn);
  SetTextAttribute(console, console.current, kAttrReverse);
  ReadField(console, typed_name, kTypedNameStorage);
  SetTextAttribute(console, console.current, kAttrGrey);
}

void ShowWorkingLine(Console& console) {
  Text(console, 3, 2, kWorkingLine);
}

void ClearWorkRows(Console& console) {
  Text(console, 0, 10, kBanner);
  Blank(console, 2, 10, 68);
  for (int row = 3; row <= 5; ++row) Blank(console, row, 0, 55);
  for (int row = 6; row <= 14; ++row) Blank(console, row, 0, 29);
}

void ShowCompletion(Console& console, const char* catalog_name) {
  char shown[kCatalogNameStorage];
  ShownCatalogName(catalog_name, shown);
  Text(console, 14, 10, "Output file is :");
  Text(console, 14, 28, shown);
  Text(console, 15, 10, "Processing Completed.");
}

}  // namespace orvcat
