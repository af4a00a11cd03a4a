#pragma once
// The mall's label builder: the labels of the mall's views start here.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"

namespace mall {

// The smallest text a player reads on the mall's screens, in points.
inline constexpr double kZelReadableTextSize = 9;

// A label in the font and colour. The alignment and the number of lines (0: as many as its
// text takes) are set only when given: an unset line count leaves the label without a line
// limit of its own, and an unset alignment leaves it natural.
std::shared_ptr<ui::Label> makeLabel(const ui::Font& font, ui::Color color,
                                     std::optional<ui::TextAlignment> alignment = std::nullopt,
                                     std::optional<int> lines = std::nullopt);

// A label in the colour whose font its owner sets later (in its layout, or by its state):
// the font stays the label's own until then. Alignment and lines as above.
std::shared_ptr<ui::Label> makeLabel(ui::Color color,
                                     std::optional<ui::TextAlignment> alignment = std::nullopt,
                                     std::optional<int> lines = std::nullopt);

// Shows a server's title in the label on at most `lines` lines of the label's width, cut
// with "…" when it is longer, and `picture` (a lock), when given, in front of its first
// line: however long the title, the picture stays in sight and the text within the label.
void showFittedTitle(ui::Label& label, const std::string& title, int lines,
                     const std::optional<ui::TextAttachment>& picture = std::nullopt);

// A count (tokens, a prop's amount) fitted to its room: the whole number at the largest
// size from `size` down to a readable one (kZelReadableTextSize, or `size` when smaller),
// else the number in 万 (10^4), 亿 (10^8), 万亿 or 亿亿, cut and never rounded up, with one
// decimal and then without (1234567 reads 123.4万, then 123万): a count never reads larger
// than it is, and a shortened one says so by its unit. `fits(text, size)` tells whether a
// text shows whole at the size; when nothing fits, the shortest text at the readable size.
struct FittedCount {
    std::string text;
    double size;
};
FittedCount fitCount(long long count, double size, const std::function<bool(const std::string&, double)>& fits);

// Shows a server's text in the label as `style` makes it an attributed text (its line and
// paragraph spacing counted), on no more lines than the label's height holds at its width,
// cut with "…" when it is longer.
void showFittedText(ui::Label& label, const std::string& text,
                    const std::function<ui::AttributedString(const std::string&)>& style);

}  // namespace mall
