#include "console/key_decoder.h"

namespace orvcat {
namespace {

constexpr int kStateIdle = 0;
constexpr int kStateEscape = 1;
constexpr int kStateCsi = 2;
constexpr int kStateSs3 = 3;
constexpr int kNoPending = -1;

constexpr unsigned char kEscape = 27;
constexpr unsigned char kDelete = 127;

Key CharacterKey(int code) {
  return Key{code, kScanNone};
}
Key ExtendedKey(KeyName name = KeyName::kOther) {
  return Key{0, kScanExtended, name};
}

// The key that a sequence ending in final with first number parameter names: the cursor
// keys and the paging keys as xterm and the Linux console send them.
KeyName NameOfSequence(unsigned char final, int parameter) {
  switch (final) {
    case 'A':
      return KeyName::kUp;
    case 'B':
      return KeyName::kDown;
    case 'C':
      return KeyName::kRight;
    case 'D':
      return KeyName::kLeft;
    case 'Z':
      return KeyName::kBackTab;
    case 'H':
      return KeyName::kHome;
    case 'F':
      return KeyName::kEnd;
    case '~':
      switch (parameter) {
        case 1:
        case 7:
          return KeyName::kHome;
        case 4:
        case 8:
          return KeyName::kEnd;
        case 5:
          return KeyName::kPageUp;
        case 6:
          return KeyName::kPageDown;
        default:
          return KeyName::kOther;
      }
    default:
      return KeyName::kOther;
  }
}

// Parameter and intermediate bytes (0x20-0x3F) may continue a sequence in any order: being
// lenient here keeps modified keys such as Esc O 1 ; 2 P a single key.
bool ContinuesSequence(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool EndsSequence(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// Decodes byte in the idle state; the pending slot must be empty.
bool FeedIdle(KeyDecoder& decoder, unsigned char byte, Key* key) {
  if (byte == kEscape) {
    decoder.state = kStateEscape;
    return false;
  }
  *key = CharacterKey(byte == kDelete ? kBackspace : byte);
  return true;
}

// The current state ends with key because byte does not belong to it; byte is decoded next.
// Only an Esc starts something, so any other byte leaves exactly one key waiting.
bool EndStateBefore(KeyDecoder& decoder, unsigned char byte, Key finished, Key* key) {
  *key = finished;
  decoder.state = kStateIdle;
  if (byte == kEscape) {
    decoder.state = kStateEscape;
  } else {
    decoder.pending = byte;
  }
  return true;
}

}  // namespace

void ResetKeyDecoder(KeyDecoder& decoder, bool alt_combinations) {
  decoder.state = kStateIdle;
  decoder.pending = kNoPending;
  decoder.altCombinations = alt_combinations;
  decoder.parameter = 0;
}

bool FeedKeyByte(KeyDecoder& decoder, unsigned char byte, Key* key) {
  // A waiting key implies the idle state, so it goes out first and byte takes its place.
  if (decoder.pending != kNoPending) {
    Key waiting{0, kScanNone};
    FeedIdle(decoder, static_cast<unsigned char>(decoder.pending), &waiting);
    decoder.pending = kNoPending;
    return EndStateBefore(decoder, byte, waiting, key);
  }
  switch (decoder.state) {
    case kStateEscape:
      if (byte == '[' || byte == 'O') {
        decoder.state = byte == '[' ? kStateCsi : kStateSs3;
        decoder.parameter = 0;
        return false;
      }
      if (decoder.altCombinations && byte != kEscape) {
        decoder.state = kStateIdle;
        *key = ExtendedKey();
        return true;
      }
      return EndStateBefore(decoder, byte, CharacterKey(kEscape), key);
    case kStateCsi:
    case kStateSs3:
      if (ContinuesSequence(byte)) {
        const bool digit = byte >= '0' && byte <= '9';
        if (decoder.parameter >= 0 && digit && decoder.parameter < 1000) {
          decoder.parameter = decoder.parameter * 10 + (byte - '0');
        } else if (!digit) {
          decoder.parameter = -1;
        }
        return false;
      }
      if (EndsSequence(byte)) {
        decoder.state = kStateIdle;
        *key = ExtendedKey(NameOfSequence(byte, decoder.parameter));
        return true;
      }
      return EndStateBefore(decoder, byte, ExtendedKey(), key);
    default:
      return FeedIdle(decoder, byte, key);
  }
}

bool TakePendingKey(KeyDecoder& decoder, Key* key) {
  if (decoder.pending == kNoPending) return false;
  FeedIdle(decoder, static_cast<unsigned char>(decoder.pending), key);
  decoder.pending = kNoPending;
  return true;
}

bool KeyDecoderWaiting(const KeyDecoder& decoder) {
  return decoder.state != kStateIdle;
}

bool FlushKeyDecoder(KeyDecoder& decoder, Key* key) {
  if (TakePendingKey(decoder, key)) return true;
  const int state = decoder.state;
  decoder.state = kStateIdle;
  switch (state) {
    case kStateEscape:
      *key = CharacterKey(kEscape);
      return true;
    case kStateCsi:
    case kStateSs3:
      *key = ExtendedKey();
      return true;
    default:
      return false;
  }
}

}  // namespace orvcat
