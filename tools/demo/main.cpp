// dunmarrow-demo LANGUAGE_DAT OUTDIR: a folder to try the editor in, with
// the language file and the demo saves made from its game data.
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <ostream>
#include <span>
#include <vector>

#include "core/files/program_output.h"
#include "core/files/whole_file.h"
#include "core/text/language_file.h"
#include "core/text/languages.h"
#include "demo/demo_saves.h"

namespace {

int run(const std::filesystem::path& language, const std::filesystem::path& folder,
        std::ostream& err) {
  const std::vector<std::uint8_t> bytes = dm::readWholeFile(language.string());
  if (bytes.size() < dm::kLanguageFileSize) {
    throw std::runtime_error(language.string() + " is shorter than a language file");
  }
  const dm::LanguageFile tables = dm::decodeLanguageFile(
      std::span<const std::uint8_t, dm::kLanguageFileSize>(bytes.data(), dm::kLanguageFileSize));
  const auto differences = dm::gameDataDifferences(tables);
  if (!differences.empty()) {
    for (const auto& line : differences) err << "dunmarrow-demo: " << line << "\n";
    err << "dunmarrow-demo: the demo saves need the same game data in both tables\n";
    return 1;
  }
  // Both tables hold the same game data (checked above): the first language's makes them.
  const auto saves = dm::makeDemoSaves(dm::tableOf(tables, dm::languages().front()));
  std::filesystem::create_directories(folder);
  dm::writeWholeFile((folder / "language.dat").string(), bytes);
  for (const auto& save : saves) dm::writeWholeFile((folder / save.file).string(), save.bytes);
  for (const auto& empty : dm::emptyDemoSlots()) std::filesystem::remove(folder / empty);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  dm::ProgramOutput errBuffer(STDERR_FILENO);
  std::ostream err(&errBuffer);
  if (argc != 3) {
    err << "usage: dunmarrow-demo language.dat OUTDIR\n";
    return 2;
  }
  try {
    return run(argv[1], argv[2], err);
  } catch (const std::exception& error) {
    err << "dunmarrow-demo: " << dm::errorReport(error) << "\n";
    return 1;
  }
}
