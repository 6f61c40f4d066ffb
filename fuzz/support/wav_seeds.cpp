// Writes the WAV fuzzer's seeds: one small file per sample format, plain and
// extensible, into the folder given as the argument.
#include <cstdint>
#include <fstream>
#include <string>

namespace {

// Appends the low n bytes of v, lowest byte first, as RIFF fields are stored: Put(b, 0xFFFE, 2)
// adds FE, then FF.
void Put(std::string& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string Wav(unsigned format, unsigned channels, unsigned bits, bool extensible) {
  // Bytes per frame: 2 channels of 24 bits give 6, so the 16 frames take 96 bytes.
  const unsigned align = channels * bits / 8;
  const unsigned bytes = 16 * align;
  std::string b = "RIFF";
  Put(b, 0, 4);
  b += "WAVEfmt ";
  Put(b, extensible ? 40 : 16, 4);
  Put(b, extensible ? 0xFFFE : format, 2);
  Put(b, channels, 2);
  Put(b, 8000, 4);
  Put(b, 8000 * align, 4);
  Put(b, align, 2);
  Put(b, bits, 2);
  if (extensible) {
    // The extension's 22 bytes are the next four writes, 2 + 4 + 2 + 14; with this length field
    // they bring the chunk from 16 to 40.
    Put(b, 22, 2);
    Put(b, bits, 2);
    Put(b, 0, 4);
    Put(b, format, 2);
    b.append(14, '\0');
  }
  b += "data";
  Put(b, bytes, 4);
  for (unsigned i = 0; i < bytes; ++i) b.push_back(static_cast<char>(i * 37));
  const auto riff = static_cast<std::uint32_t>(b.size() - 8);
  // Fills in the size left zero at the start. It excludes the first 8 bytes: a plain 16-bit stereo
  // file of 108 bytes stores 100.
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  int n = 0;
  for (unsigned bits : {8u, 16u, 24u, 32u}) {
    for (bool ext : {false, true}) {
      std::ofstream(dir + "/pcm" + std::to_string(bits) + (ext ? "x" : "") + ".wav", std::ios::binary)
          << Wav(1, 2, bits, ext);
      ++n;
    }
  }
  std::ofstream(dir + "/float.wav", std::ios::binary) << Wav(3, 1, 32, false);
  std::ofstream(dir + "/floatx.wav", std::ios::binary) << Wav(3, 8, 32, true);
  return n > 0 ? 0 : 1;
}
