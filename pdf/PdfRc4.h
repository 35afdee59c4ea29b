// The RC4 stream cipher, as the PDF standard security handler uses it.
#pragma once

#include <cstddef>
#include <cstdint>

struct TRC4InternalKey {
  uint8_t S[256];
};

// Runs the key schedule over `key` (1 to 256 bytes).
void RC4Init(TRC4InternalKey& state, const uint8_t* key, size_t keyLength);
// XORs the keystream, from its start, onto `count` bytes; `in` and `out` may be equal.
// The state is consumed: pass a copy to encrypt several buffers from position 0.
void RC4Crypt(TRC4InternalKey& state, const uint8_t* in, uint8_t* out, size_t count);
