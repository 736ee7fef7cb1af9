// diff: the bytes two saves differ in, named by the first one's layout.
#include <algorithm>

#include "cli/commands/commands.h"
#include "cli/save_differences.h"
#include "cli/tool_run.h"
#include "core/text/visible_text.h"

namespace dm {

int diffCommand(ToolRun& run) {
  const std::string& pathA = run.operand(0);
  const std::string& pathB = run.operand(1);
  // Both must be readable before anything is told.
  auto a = run.files().open(pathA, Access::kReadOnly);
  auto b = run.files().open(pathB, Access::kReadOnly);
  const SaveLayout layout = layoutOf(run.files(), pathA, run.table());
  const std::int64_t sizeA = a->size();
  const std::int64_t sizeB = b->size();
  std::ostream& out = run.out();
  std::size_t count = 0;
  DifferenceTable table(out);
  if (run.json()) {
    out << "{\n  \"file_a\": " << jsonText(pathA) << ",\n  \"file_b\": " << jsonText(pathB)
        << ",\n  \"size_a\": " << sizeA << ",\n  \"size_b\": " << sizeB << ",\n  \"changes\": [";
  }
  // The document streamed too, a change at a time.
  forEachDifference(*a, *b, std::min(sizeA, sizeB), layout, [&](const DifferingRun& difference) {
    if (run.json()) {
      out << (count == 0 ? "\n    " : ",\n    ") << jsonText(runJson(difference));
    } else {
      table.add(difference);
    }
    ++count;
  });
  const bool equal = count == 0 && sizeA == sizeB;
  if (run.json()) {
    out << (count == 0 ? "]" : "\n  ]") << ",\n  \"equal\": " << (equal ? "true" : "false")
        << "\n}\n";
  } else if (sizeA != sizeB) {
    out << visibleLine(pathA) << " has " << sizeA << " bytes, " << visibleLine(pathB) << " "
        << sizeB << '\n';
  }
  return equal ? 0 : 1;
}

}  // namespace dm
