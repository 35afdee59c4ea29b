/*
 * Implements the RC4 key schedule and keystream XOR over the 256-byte permutation kept in
 * TRC4InternalKey.
 */
#include "pdf/PdfRc4.h"

#include <utility>

void RC4Init(TRC4InternalKey& state, const uint8_t* key, size_t keyLength) {
  for (int i = 0; i < 256; ++i) state.S[i] = static_cast<uint8_t>(i);
  // An empty key leaves S as the identity permutation instead of reaching the modulo by zero
  // below.
  if (keyLength == 0) return;
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + state.S[i] + key[static_cast<size_t>(i) % keyLength]);
    std::swap(state.S[i], state.S[j]);
  }
}

void RC4Crypt(TRC4InternalKey& state, const uint8_t* in, uint8_t* out, size_t count) {
  uint8_t i = 0, j = 0;
  for (size_t n = 0; n < count; ++n) {
    ++i;
    j = static_cast<uint8_t>(j + state.S[i]);
    std::swap(state.S[i], state.S[j]);
    out[n] = in[n] ^ state.S[static_cast<uint8_t>(state.S[i] + state.S[j])];
  }
}
