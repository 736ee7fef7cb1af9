// dunmarrow-demo LANGUAGE_DAT OUTDIR: a folder to try the editor in, with
// the language file and the demo saves made from its game data.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "demo/demo_saves.h"
#include "text/language.h"

namespace {

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

int run(const std::filesystem::path& language, const std::filesystem::path& folder) {
  std::ifstream in(language, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + language.string());
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  if (bytes.size() < dm::kLanguageFileSize) {
    throw std::runtime_error(language.string() + " is shorter than a language file");
  }
  const dm::Langdat langdat = dm::decodeLanguageFile(bytes);
  const auto differences = dm::gameDataDifferences(langdat);
  if (!differences.empty()) {
    for (const auto& line : differences) std::cerr << "dunmarrow-demo: " << line << "\n";
    std::cerr << "dunmarrow-demo: the demo saves need the same game data in both tables\n";
    return 1;
  }
  const auto saves = dm::makeDemoSaves(langdat.en);
  std::filesystem::create_directories(folder);
  writeFile(folder / "language.dat", bytes);
  for (const auto& save : saves) writeFile(folder / save.file, save.bytes);
  for (const auto& empty : dm::emptyDemoSlots()) std::filesystem::remove(folder / empty);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: dunmarrow-demo language.dat OUTDIR\n";
    return 2;
  }
  try {
    return run(argv[1], argv[2]);
  } catch (const std::exception& error) {
    std::cerr << "dunmarrow-demo: " << error.what() << "\n";
    return 1;
  }
}
