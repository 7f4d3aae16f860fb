/*
 * Computes SHA-256 over data that may arrive in pieces, and writes digests as lowercase hex.
 * Update hands whole 64-byte blocks straight from the caller's buffer to Compress and keeps a
 * remainder in block_ until later bytes fill it; Finish pads through Update and then reads the
 * digest out of state_. Compress runs either the portable rounds or the x86 SHA instructions, as
 * the constructor decided; both keep state_ in the same word order. An object serves one message,
 * since Finish leaves the padding hashed into state_.
 */
#include "base/Sha256.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define MWP_SHA256_X86 1
#endif

namespace mwp {
namespace {

constexpr std::array<uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// `bits` must lie in 1 to 31: 0 would shift left by 32, which is undefined for a 32-bit value.
constexpr uint32_t RotateRight(uint32_t value, int bits) {
  return (value >> bits) | (value << (32 - bits));
}

void CompressPortable(std::array<uint32_t, 8>& state, const uint8_t* block) {
  std::array<uint32_t, 64> w;
  for (int i = 0; i < 16; ++i) {
    w[i] = static_cast<uint32_t>(block[4 * i]) << 24 |
           static_cast<uint32_t>(block[4 * i + 1]) << 16 |
           static_cast<uint32_t>(block[4 * i + 2]) << 8 | static_cast<uint32_t>(block[4 * i + 3]);
  }
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
    const uint32_t choice = (e & f) ^ (~e & g);
    const uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
    const uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
    const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const uint32_t t2 = s0 + majority;
    // The order matters: going from h down to a, each variable takes its neighbour's value before
    // that is overwritten, and e needs the old d.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

#ifdef MWP_SHA256_X86
// The same rounds with the SHA extensions. The instructions keep the eight
// words as two registers, ABEF and CDGH, and each does two rounds; the
// message schedule is built four words at a time.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressWithShaInstructions(
    std::array<uint32_t, 8>& state, const uint8_t* data, size_t blocks) {
  // Each 32-bit word of the message is big-endian.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  // Register names list the words from the highest lane to the lowest, so a load of a, b, c, d
  // reads dcba. The shuffles regroup the two loads into the ABEF and CDGH that the round
  // instruction expects.
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);

  for (; blocks > 0; --blocks, data += 64) {
    const __m128i abefBefore = abef;
    const __m128i cdghBefore = cdgh;
    __m128i w[16];
    for (int q = 0; q < 4; ++q) {
      w[q] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * q)),
                              byteSwap);
    }
    // W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16], four at a time.
    for (int q = 4; q < 16; ++q) {
      // W[t-7] straddles two registers: for q = 4 this takes W[9] to W[12] out of W[8] to W[15].
      const __m128i sevenBack = _mm_alignr_epi8(w[q - 1], w[q - 2], 4);
      w[q] = _mm_sha256msg2_epu32(
          _mm_add_epi32(_mm_sha256msg1_epu32(w[q - 4], w[q - 3]), sevenBack), w[q - 1]);
    }
    for (int q = 0; q < 16; ++q) {
      __m128i message = _mm_add_epi32(
          w[q], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRoundConstants[4 * q])));
      // Two rounds turn the old ABEF into the new CDGH, so only the other half is computed, and
      // the two registers swap roles between the calls. Each call reads the two low words of
      // `message`; the shuffle brings the upper two down for the second.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
      message = _mm_shuffle_epi32(message, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }

  // Undoes the regrouping above, so that state_ is back in a to h order for the next call and for
  // Finish.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  dcba = _mm_blend_epi16(feba, dchg, 0xF0);
  hgfe = _mm_alignr_epi8(dchg, feba, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), dcba);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), hgfe);
}
#endif

}  // namespace

bool Sha256::HasProcessorSupport() {
#ifdef MWP_SHA256_X86
  // Asked of the processor once, on the first call. The flags of leaf 1 must be read before the
  // query of leaf 7 overwrites the same variables.
  static const bool supported = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = (c & (1u << 9)) != 0;
    const bool sse41 = (c & (1u << 19)) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    const bool sha = (b & (1u << 29)) != 0;
    return ssse3 && sse41 && sha;
  }();
  return supported;
#else
  return false;
#endif
}

Sha256::Sha256(Implementation implementation)
    : useProcessor_(implementation == Implementation::kFastest && HasProcessorSupport()),
      state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::Compress(const uint8_t* data, size_t blocks) {
#ifdef MWP_SHA256_X86
  if (useProcessor_) {
    // All blocks go in one call, so the state is regrouped once and not per block.
    CompressWithShaInstructions(state_, data, blocks);
    return;
  }
#endif
  for (; blocks > 0; --blocks, data += 64) CompressPortable(state_, data);
}

void Sha256::Update(const uint8_t* data, size_t size) {
  totalBytes_ += size;
  while (size > 0) {
    // Direct hashing must wait until block_ is empty, or the bytes held there would be hashed out
    // of order. With 60 bytes held and 200 arriving, 4 complete the held block, 192 go directly as
    // three blocks and 4 stay behind.
    if (blockUsed_ == 0 && size >= block_.size()) {
      const size_t blocks = size / block_.size();
      Compress(data, blocks);
      data += blocks * block_.size();
      size -= blocks * block_.size();
      continue;
    }
    const size_t take = std::min(size, block_.size() - blockUsed_);
    std::copy(data, data + take, block_.begin() + static_cast<std::ptrdiff_t>(blockUsed_));
    blockUsed_ += take;
    data += take;
    size -= take;
    // A full block is hashed at once, so blockUsed_ is below 64 between calls; Finish relies on
    // that.
    if (blockUsed_ == block_.size()) {
      Compress(block_.data(), 1);
      blockUsed_ = 0;
    }
  }
}

// The bit count is taken first because the padding also passes through Update, which adds to
// totalBytes_. A 3-byte message gets 0x80 and 52 zeros; a 56-byte one has no room left for the
// length, so its zeros run on into a second block.
Sha256Digest Sha256::Finish() {
  // Padding: a 1 bit, zeros up to 56 bytes into a block, the length in bits.
  const uint64_t totalBits = totalBytes_ * 8;
  const uint8_t one = 0x80;
  Update(&one, 1);
  const uint8_t zero = 0;
  while (blockUsed_ != 56) Update(&zero, 1);
  uint8_t length[8];
  // Most significant byte first. These 8 bytes fill the block exactly, which makes Update hash it
  // before the digest is read.
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(totalBits >> (56 - 8 * i));
  Update(length, sizeof length);
  Sha256Digest digest;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<uint8_t>(state_[i] >> (24 - 8 * j));
  }
  return digest;
}

Sha256Digest ComputeSha256(const uint8_t* data, size_t size) {
  Sha256 sha;
  sha.Update(data, size);
  return sha.Finish();
}

std::string ToHex(const Sha256Digest& digest) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  for (uint8_t byte : digest) {
    // High half first, and two digits even for small bytes: 0x0a gives "0a", so the text has 64
    // characters.
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

}  // namespace mwp
