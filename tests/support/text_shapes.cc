#include "support/text_shapes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orvcat::testing {

namespace {

constexpr int kGroups = 3;
// The characters of one read of a DOS text-mode stream: in a text without LF, each read of
// kOneLine begins this many bytes after the one before.
constexpr int kReadLength = 80;
constexpr int kStepsPerGroup = 100;
constexpr int kMPerGroup = 80;

// The kinds of the marker lines in text order: three groups, each a T item followed by 100
// steps of an S item, 80 of them with an M item, 30 with an N item, 5 with a C item, and two
// A items in the first two groups. T + A = 5, A + C = 17, 90 N, 80 M a group, 243 menu
// records and 317 C, S and A records: every limit holds.
struct MarkerKinds {
  char kinds[kShapeMarkerLines];
  int count;
};

MarkerKinds BuildMarkerKinds() {
  MarkerKinds m{};
  for (int g = 0; g < kGroups; ++g) {
    m.kinds[m.count++] = 'T';
    for (int i = 0; i < kStepsPerGroup; ++i) {
      m.kinds[m.count++] = 'S';
      if (i < kMPerGroup) m.kinds[m.count++] = 'M';
      if (i % 10 < 3) m.kinds[m.count++] = 'N';
      if (i % 20 == 5) m.kinds[m.count++] = 'C';
      if (g < 2 && i == 3) m.kinds[m.count++] = 'A';
    }
  }
  return m;
}

const MarkerKinds& Kinds() {
  static const MarkerKinds kinds = BuildMarkerKinds();
  return kinds;
}

uint64_t NextRandom(TextGenerator& g) {
  // xorshift64*: fast, and the same on every machine.
  g.random ^= g.random >> 12;
  g.random ^= g.random << 25;
  g.random ^= g.random >> 27;
  return g.random * 2685821657736338717ULL;
}

int Below(TextGenerator& g, int n) {
  return static_cast<int>((NextRandom(g) >> 33) % static_cast<uint64_t>(n));
}

bool OneIn(TextGenerator& g, int n) {
  return Below(g, n) == 0;
}

// Lower-case words only, so that no '|' in the filler is ever followed by a kind letter.
int PutWords(TextGenerator& g, char* out, int length) {
  int at = 0;
  while (at < length) {
    int word = 1 + Below(g, 9);
    for (; word > 0 && at < length; --word) out[at++] = static_cast<char>('a' + Below(g, 26));
    if (at < length) out[at++] = ' ';
  }
  return at;
}

int PutLineEnd(TextGenerator& g, int at) {
  if (g.shape != TextShape::kLong) g.line[at++] = '\r';
  g.line[at++] = '\n';
  return at;
}

int MakeMarkerLine(TextGenerator& g) {
  const char kind = Kinds().kinds[g.marker];
  const int n = g.marker++;
  // Short names, names cut at 12 characters, a name without its closing '|', mixed case; no
  // two alike, so a catalog of the text has no two records a viewer could confuse. In one
  // line, the words after a name without its '|' would make it unlike the others.
  static const char* const kForms[] = {"|%c|item%d|", "|%c|%d is a long name|", "|%c topic %d",
                                       "|%c|Sect.%d|x"};
  const char* form = g.shape == TextShape::kOneLine && n % 4 == 2 ? "|%c|topic %d|" : kForms[n % 4];
  const int length = std::snprintf(g.line, sizeof g.line, form, kind, n);
  if (g.shape == TextShape::kOneLine) {
    g.decoyDue = true;
    return length + PutWords(g, g.line + length, kReadLength - length);
  }
  return PutLineEnd(g, length);
}

// One read of 80 characters of a text without LF: words, some '|' before a small letter, a
// lone CR now and then, and after each marker line a '|' and a kind letter inside the read.
int MakeOneLineRead(TextGenerator& g) {
  const int length = PutWords(g, g.line, kReadLength);
  for (int at = 1 + Below(g, 30); at < length; at += 10 + Below(g, 40)) g.line[at] = '|';
  if (OneIn(g, 10)) g.line[1 + Below(g, length - 1)] = '\r';
  if (g.decoyDue) {
    g.decoyDue = false;
    std::memcpy(g.line + 1 + Below(g, 60), "|S|decoy|", 9);
  }
  return length;
}

int MakeProseLine(TextGenerator& g) {
  const int length = PutWords(g, g.line, Below(g, 80));
  if (length >= 2 && OneIn(g, 40)) g.line[1 + Below(g, length - 1)] = '|';
  if (length >= 2 && OneIn(g, 400)) {
    g.line[0] = '|';
    g.line[1] = ' ';
  }
  return PutLineEnd(g, length);
}

// A row of cells between bars, e.g. "|----+----|" or "| ab | c  |", at most 79 characters.
int PutTableRow(TextGenerator& g, char fill, char joint) {
  int at = 0;
  g.line[at++] = '|';
  const int cells = 2 + Below(g, 5);
  for (int c = 0; c < cells; ++c) {
    const int width = 3 + Below(g, 10);
    if (at + width + 1 > 79) break;
    if (fill == ' ') {
      g.line[at++] = ' ';
      const int text = PutWords(g, g.line + at, width - 2);
      at += text;
      std::memset(g.line + at, ' ', static_cast<size_t>(width - 1 - text));
      at += width - 1 - text;
    } else {
      std::memset(g.line + at, fill, static_cast<size_t>(width));
      at += width;
    }
    g.line[at++] = c + 1 == cells ? '|' : joint;
  }
  if (g.line[at - 1] != '|') g.line[at - 1] = '|';
  return at;
}

int MakeTableLine(TextGenerator& g) {
  const int pick = Below(g, 100);
  int length;
  if (pick < 35) {
    length = PutTableRow(g, '-', '+');
  } else if (pick < 40) {
    length = PutTableRow(g, '=', '|');
  } else if (pick < 75) {
    length = PutTableRow(g, ' ', '|');
  } else if (pick < 77) {
    // Looks like a marker line, but kind letters are upper case.
    length = std::snprintf(g.line, sizeof g.line, "|m|not an item|");
  } else if (pick < 90) {
    length = PutWords(g, g.line, 10 + Below(g, 60));
    for (int at = 2 + Below(g, 6); at < length; at += 3 + Below(g, 12)) g.line[at] = '|';
  } else {
    length = PutWords(g, g.line, Below(g, 80));
  }
  return PutLineEnd(g, length);
}

int MakeLongLine(TextGenerator& g) {
  const int length = PutWords(g, g.line, 200 + Below(g, 201));
  for (int at = 0; at < length; at += 1 + Below(g, 60)) {
    if (g.line[at] != ' ' && OneIn(g, 3)) g.line[at] = '|';
  }
  // Reads of 80 characters that begin with '|', never with a kind letter after it.
  if (OneIn(g, 3)) {
    const int read = 80 * (1 + Below(g, length / 80));
    if (read + 1 < length) {
      g.line[read] = '|';
      g.line[read + 1] = '-';
    }
  }
  return PutLineEnd(g, length);
}

void MakeLine(TextGenerator& g) {
  g.lineAt = 0;
  if (g.marker < kShapeMarkerLines && g.written >= g.nextMarkerAt) {
    g.lineLength = MakeMarkerLine(g);
    g.nextMarkerAt += g.markerSpacing;
    return;
  }
  switch (g.shape) {
    case TextShape::kProse:
      g.lineLength = MakeProseLine(g);
      return;
    case TextShape::kTables:
      g.lineLength = MakeTableLine(g);
      return;
    case TextShape::kLong:
      g.lineLength = MakeLongLine(g);
      return;
    case TextShape::kOneLine:
      g.lineLength = MakeOneLineRead(g);
      return;
  }
}

}  // namespace

void StartText(TextGenerator& g, TextShape shape, int64_t size, uint64_t seed) {
  g = TextGenerator{};
  g.shape = shape;
  g.size = size;
  g.random = 0x9E3779B97F4A7C15ULL ^ (seed * 0xD1B54A32D192ED03ULL) ^ static_cast<uint64_t>(shape);
  if (g.random == 0) g.random = 1;
  // Small texts get their marker lines close together, so they still hold every kind.
  g.markerSpacing = std::max<int64_t>(size / (kShapeMarkerLines + 1), 1);
  if (size < 64 * 1024) g.markerSpacing = std::max<int64_t>(size / 40, 1);
  g.nextMarkerAt = g.markerSpacing / 2;
}

size_t NextTextBytes(TextGenerator& g, char* out, size_t capacity) {
  size_t done = 0;
  while (done < capacity && g.written < g.size) {
    if (g.lineAt == g.lineLength) MakeLine(g);
    const auto n = std::min<int64_t>({static_cast<int64_t>(g.lineLength - g.lineAt),
                                      static_cast<int64_t>(capacity - done), g.size - g.written});
    std::memcpy(out + done, g.line + g.lineAt, static_cast<size_t>(n));
    g.lineAt += static_cast<int>(n);
    g.written += n;
    done += static_cast<size_t>(n);
  }
  return done;
}

std::string MakeText(TextShape shape, int64_t size, uint64_t seed) {
  TextGenerator g;
  StartText(g, shape, size, seed);
  std::string text(static_cast<size_t>(size), '\0');
  size_t at = 0;
  while (size_t n = NextTextBytes(g, text.data() + at, text.size() - at)) at += n;
  return text;
}

bool ShapeByName(const char* name, TextShape* shape) {
  static const struct {
    const char* name;
    TextShape shape;
  } kNames[] = {{"prose", TextShape::kProse},
                {"tables", TextShape::kTables},
                {"long", TextShape::kLong},
                {"oneline", TextShape::kOneLine}};
  for (const auto& n : kNames) {
    if (std::strcmp(n.name, name) == 0) {
      *shape = n.shape;
      return true;
    }
  }
  return false;
}

}  // namespace orvcat::testing
