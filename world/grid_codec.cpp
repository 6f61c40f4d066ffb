/*
 * Compresses the cell bytes with liblzma into a stream with the 13-byte header, cuts that header
 * down to its 5 properties bytes and returns the result as Base64 text.
 */
#include "world/grid_codec.h"

#include <lzma.h>

#include <stdexcept>
#include <vector>

#include <openssl/evp.h>

namespace GridCodec {

std::string Encode(std::span<const std::uint8_t> cells, std::uint32_t dictionary) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, 6)) throw std::runtime_error("lzma preset");
  // The raised value goes to the encoder only, since liblzma refuses a dictionary below its
  // minimum.
  options.dict_size = dictionary < LZMA_DICT_SIZE_MIN ? LZMA_DICT_SIZE_MIN : dictionary;
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&stream, &options) != LZMA_OK) throw std::runtime_error("lzma encoder");
  std::vector<std::uint8_t> out(cells.size() + cells.size() / 2 + 1024);
  stream.next_in = cells.data();
  stream.avail_in = cells.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  lzma_ret ret;
  // LZMA_OK means more output is due. The resize may move the storage, so next_out is set again
  // behind the bytes already written.
  while ((ret = lzma_code(&stream, LZMA_FINISH)) == LZMA_OK) {
    const std::size_t used = out.size() - stream.avail_out;
    out.resize(out.size() * 2);
    stream.next_out = out.data() + used;
    stream.avail_out = out.size() - used;
  }
  const std::size_t size = out.size() - stream.avail_out;
  lzma_end(&stream);
  if (ret != LZMA_STREAM_END || size < 13) throw std::runtime_error("lzma encode failed");
  // Drop the 8-byte size after the properties header, then the header's
  // dictionary size is as asked (the encoder may round it).
  out.erase(out.begin() + 5, out.begin() + 13);
  for (int i = 0; i < 4; ++i) out[1 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(dictionary >> (8 * i));
  // Base64 takes 4 characters per started group of 3 bytes: 20 remaining bytes give 4 * 7 = 28.
  std::string text(4 * ((size - 8 + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), out.data(), static_cast<int>(size - 8));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

}  // namespace GridCodec
