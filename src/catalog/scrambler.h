// The catalog's byte transform: its running key and one step of it.
#pragma once

#include <cstdint>

#include "catalog/catalog_buffer.h"

namespace orvcat {

// The running state of the catalog's byte transform.
struct Scrambler {
  int16_t key;
  int16_t addCounter;
  int16_t highCounter;
  int16_t lowCounter;
};

// Puts state at the start of the key sequence.
void ScramblerReset(Scrambler& state);

// Advances state by one step of the key generator.
void StepKey(Scrambler& state);

// Steps state once and returns the transformed value of byte b.
uint8_t ScrambleByte(Scrambler& state, uint8_t b);

// Transforms the low 8 bits of c (as an unsigned byte) and appends the result to out.
void PutScrambled(Scrambler& state, int c, CatalogBuffer& out);

// Steps state once and returns the plain byte whose transform is stored: the inverse of
// ScrambleByte at the same position.
uint8_t UnscrambleByte(Scrambler& state, uint8_t stored);

}  // namespace orvcat
