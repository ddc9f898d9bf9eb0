// The widths of the grid's texts: a column sized to its widest text, measured
// without shaping every cell of 100,000 rows.
#include "controls/celltext.h"
#include "controls/gridstore.h"
#include "controls/stringgridex.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace controls {

// Named, not anonymous: WidestCells holds what they make.
namespace widths {

// The exact (fractional) advance of every single-byte cell character.
using ByteAdvances = std::array<qreal, 256>;

ByteAdvances byteAdvances(const QFont &font)
{
    const QFontMetricsF fmf(font);
    ByteAdvances advance{};
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        advance[std::size_t(b)] = fmf.horizontalAdvance(DecodeCellText(std::string_view(&c, 1)));
    }
    return advance;
}

// The exact (fractional) advance of every character met in a code page of
// more than one byte a character, measured once.
class CharAdvances {
public:
    explicit CharAdvances(const QFont &font) : metrics_(font), advance_(0x10000, -1) {}
    qreal sum(const QString &text)
    {
        qreal w = 0;
        for (const QChar c : text)
            w += advanceOf(c);
        return w;
    }
    // sum(DecodeCellText(bytes)), without decoding the cell: a byte, or a
    // byte and the next, that decodes on its own to one character stands
    // for that character wherever it is met (the code pages of more than
    // one byte a character decode character by character); a cell with any
    // other byte is decoded whole.
    qreal sumOfBytes(std::string_view bytes)
    {
        qreal w = 0;
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = std::uint8_t(bytes[i]);
            if (const Unit &one = unit(single_[b], bytes.substr(i, 1)); one.decodes) {
                w += one.advance;
                ++i;
                continue;
            }
            if (i + 1 < bytes.size()) {
                if (pairs_.empty())
                    pairs_.resize(0x10000);
                const Unit &two = unit(pairs_[std::size_t(b) << 8 | std::uint8_t(bytes[i + 1])], bytes.substr(i, 2));
                if (two.decodes) {
                    w += two.advance;
                    i += 2;
                    continue;
                }
            }
            return sum(DecodeCellText(bytes));
        }
        return w;
    }

private:
    struct Unit {
        bool known = false;
        bool decodes = false;
        qreal advance = 0;
    };
    qreal advanceOf(QChar c)
    {
        qreal &a = advance_[c.unicode()];
        if (a < 0)
            a = metrics_.horizontalAdvance(c);
        return a;
    }
    Unit &unit(Unit &u, std::string_view bytes)
    {
        if (!u.known) {
            const QString text = DecodeCellText(bytes);
            u.known = true;
            u.decodes = text.size() == 1 && text[0] != QChar(QChar::ReplacementCharacter);
            if (u.decodes)
                u.advance = advanceOf(text[0]);
        }
        return u;
    }
    QFontMetricsF metrics_;
    std::vector<qreal> advance_;
    std::array<Unit, 256> single_{};
    std::vector<Unit> pairs_;
};

} // namespace widths

using namespace widths;

int TStringGridEx::WidestCellWidth(int col) const
{
    return widestCellWidth(col, CellCodecIsSingleByte() ? byteAdvances(font()) : ByteAdvances{});
}

namespace widths {

// (sum of the exact advances of a cell's characters, row) for every cell of
// a column that has any width.
using WidthRanks = std::vector<std::pair<qreal, int>>;
// The widest candidates of a column measured as whole texts, at most.
constexpr std::size_t kMaxMeasured = 2048;

// The wider first; of two alike, the earlier row.
bool wider(const std::pair<qreal, int> &a, const std::pair<qreal, int> &b)
{
    return a.first > b.first || (a.first == b.first && a.second < b.second);
}

// The cells a column's widest text can be among, offered in rising row
// order: kept a batch at a time, and cut back to the kMaxMeasured widest (the
// earlier row first among equals) whenever a batch is full, so that a column
// whose texts widen row by row costs no more than one whose texts do not.
class WidestKept {
public:
    struct Cell {
        qreal width;
        int row;
        std::size_t at, size;   // its text in texts_ (none where none was given)
    };
    void Offer(qreal width, int row, std::string_view text = {})
    {
        // Once cut, a cell no wider than the narrowest kept ranks after all
        // of them (it comes later).
        if (width <= 0 || width <= narrowest_)
            return;
        cells_.push_back({width, row, texts_.size(), text.size()});
        texts_.append(text);
        if (cells_.size() >= 4 * kMaxMeasured)
            cut();
    }
    // The kMaxMeasured widest at most, in no order.
    const std::vector<Cell> &Kept()
    {
        if (cells_.size() > kMaxMeasured)
            cut();
        return cells_;
    }
    std::string_view Text(const Cell &c) const { return std::string_view(texts_).substr(c.at, c.size); }
    // (width, row) of those kept.
    WidthRanks Ranks()
    {
        WidthRanks ranks;
        for (const Cell &c : Kept())
            ranks.emplace_back(c.width, c.row);
        return ranks;
    }

private:
    void cut()
    {
        std::nth_element(cells_.begin(), cells_.begin() + (kMaxMeasured - 1), cells_.end(),
                         [](const Cell &a, const Cell &b) { return wider({a.width, a.row}, {b.width, b.row}); });
        cells_.resize(kMaxMeasured);
        std::string kept;
        narrowest_ = cells_.front().width;
        for (Cell &c : cells_) {
            narrowest_ = std::min(narrowest_, c.width);
            const std::size_t at = kept.size();
            kept.append(texts_, c.at, c.size);
            c.at = at;
        }
        texts_.swap(kept);
    }
    std::vector<Cell> cells_;
    std::string texts_;
    qreal narrowest_ = 0;
};

} // namespace widths


int TStringGridEx::widestCellWidth(int col, const std::array<qreal, 256> &advance) const
{
    if (col < 0 || col >= ColCount())
        return 0;
    const GridStore &store = Store();
    // A window that sizes its columns more than once as it opens (the grid
    // floor's, then all) measures a column of 100,000 rows once.
    const QString codec = CellCodecName();
    const QFont shown = font();
    for (const WidestMeasured &m : widestMeasured_)
        if (m.col == col && m.changes == store.Changes() && m.codec == codec && m.font == shown)
            return m.width;
    const int widest = widestOf(col, advance, [&store, col](int r) { return store.Cell(col, r); }, store.RowCount());
    keepWidest(col, widest);
    return widest;
}

void TStringGridEx::keepWidest(int col, int widest) const
{
    const GridStore &store = Store();
    std::erase_if(widestMeasured_, [&](const WidestMeasured &m) { return m.col == col || m.changes != store.Changes(); });
    widestMeasured_.push_back({col, store.Changes(), font(), CellCodecName(), widest});
}

struct WidestCells::Impl {
    bool single = true;
    ByteAdvances advance{};
    std::optional<CharAdvances> chars;
    std::vector<WidestKept> columns;
};

WidestCells::WidestCells(const TStringGridEx &grid, std::size_t columns) : d_(std::make_unique<Impl>())
{
    d_->single = CellCodecIsSingleByte();
    if (d_->single)
        d_->advance = byteAdvances(grid.font());
    else
        d_->chars.emplace(grid.font());
    d_->columns.resize(columns);
}

WidestCells::~WidestCells() = default;

void WidestCells::Offer(std::size_t column, int row, std::string_view bytes)
{
    qreal w = 0;
    if (d_->single)
        for (unsigned char b : bytes)
            w += d_->advance[b];
    else
        w = d_->chars->sumOfBytes(bytes);
    d_->columns[column].Offer(w, row, bytes);
}

void TStringGridEx::KeepWidestOf(int col, WidestCells &cells, std::size_t column)
{
    if (col < 0 || col >= ColCount())
        return;
    WidestKept &given = cells.d_->columns[column];
    const std::vector<WidestKept::Cell> &kept = given.Kept();
    // Ranked by where each lies among those kept: all are measured that
    // could be the widest, whatever their order among equals.
    WidthRanks ranks;
    for (std::size_t i = 0; i < kept.size(); ++i)
        ranks.emplace_back(kept[i].width, int(i));
    keepWidest(col, widestRanked(ranks, [&](int i) { return given.Text(kept[std::size_t(i)]); }));
}

int TStringGridEx::widestOf(int, const std::array<qreal, 256> &advance,
                            const std::function<std::string_view(int row)> &cell, int rows) const
{
    // Ranked by the characters of the cells' text; the widest measured whole.
    WidestKept kept;
    if (!CellCodecIsSingleByte()) {
        CharAdvances chars(font());
        for (int r = 0; r < rows; ++r)
            kept.Offer(chars.sumOfBytes(cell(r)), r);
    } else {
        for (int r = 0; r < rows; ++r) {
            qreal w = 0;
            for (unsigned char b : cell(r))
                w += advance[b];
            kept.Offer(w, r);
        }
    }
    WidthRanks ranks = kept.Ranks();
    return widestRanked(ranks, cell);
}

int TStringGridEx::widestRanked(int col, std::vector<std::pair<qreal, int>> &ranks) const
{
    const GridStore &store = Store();
    return widestRanked(ranks, [&store, col](int r) { return store.Cell(col, r); });
}

int TStringGridEx::widestRanked(std::vector<std::pair<qreal, int>> &ranks,
                                const std::function<std::string_view(int row)> &cell) const
{
    // The cells are ranked by the sum of their characters' exact (fractional)
    // advances; the widest candidates are then measured as whole texts.
    // Kerning and shaping move a text's width only a little from that sum, so
    // every text within a margin of the widest measured one is measured too;
    // texts that all rank alike are measured up to a bound. A text met again
    // is not measured again.
    const QFontMetrics fm(font());
    int widest = 0;
    if (ranks.size() > kMaxMeasured) {
        std::nth_element(ranks.begin(), ranks.begin() + kMaxMeasured, ranks.end(), wider);
        ranks.resize(kMaxMeasured);
    }
    std::sort(ranks.begin(), ranks.end(), wider);
    const QString codec = CellCodecName();
    if (textWidthsFont_ != font() || textWidthsCodec_ != codec || textWidths_.size() > 4 * kMaxMeasured) {
        textWidths_.clear();
        textWidthsFont_ = font();
        textWidthsCodec_ = codec;
    }
    std::unordered_set<std::string_view> measured;
    for (const auto &[sum, r] : ranks) {
        const qreal margin = 4 + sum / 16;
        if (sum + margin < widest)
            break;
        const std::string_view bytes = cell(r);
        if (!measured.insert(bytes).second)
            continue;
        const auto [known, added] = textWidths_.try_emplace(std::string(bytes), 0);
        if (added)
            known->second = fm.horizontalAdvance(DecodeCellText(bytes));
        widest = std::max(widest, known->second);
    }
    return widest;
}

void TStringGridEx::AutoSizeColumn(int col)
{
    autoSizeColumn(col, CellCodecIsSingleByte() ? byteAdvances(font()) : ByteAdvances{});
}

void TStringGridEx::setAutoWidth(int col, int widest)
{
    const QFontMetrics fm(font());
    if (const TGridColumn *column = columns_.GetItem(col); column && !column->FitText().isEmpty())
        widest = std::max(widest, fm.horizontalAdvance(column->FitText()));
    setColWidths(col, widest == 0 ? fm.horizontalAdvance(QStringLiteral("xx"))
                                  : widest + fm.horizontalAdvance(QStringLiteral("X")));
}

void TStringGridEx::widenColumnsToTexts()
{
    const ByteAdvances advance = CellCodecIsSingleByte() ? byteAdvances(font()) : ByteAdvances{};
    const int spare = QFontMetrics(font()).horizontalAdvance(QStringLiteral("X"));
    for (int c = 0; c < ColCount(); ++c) {
        if (ColWidths(c) <= 0 || isColumnHidden(c))
            continue;
        if (const int widest = widestCellWidth(c, advance); widest > 0 && ColWidths(c) < widest + spare)
            setColWidths(c, widest + spare);
    }
}

void TStringGridEx::autoSizeColumn(int col, const std::array<qreal, 256> &advance)
{
    // A hidden column (width -1) stays hidden: only its owner shows it again.
    if (col < 0 || col >= ColCount() || ColWidths(col) < 0)
        return;
    setAutoWidth(col, widestCellWidth(col, advance));
}

void TStringGridEx::AutoSizeColumns()
{
    if (!CellCodecIsSingleByte()) {
        for (int c = 0; c < ColCount(); ++c)
            autoSizeColumn(c, ByteAdvances{});
        return;
    }
    const ByteAdvances advance = byteAdvances(font());
    std::vector<int> shown;
    for (int c = 0; c < ColCount(); ++c)
        if (ColWidths(c) >= 0)
            shown.push_back(c);
    // The cells are stored row by row: every column is ranked in one pass
    // over the rows, each column keeping only the cells widestRanked would
    // measure (the kMaxMeasured widest, the earlier row first among equals).
    const GridStore &store = Store();
    std::vector<WidestKept> kept(shown.size());
    std::vector<std::string_view> cells(std::size_t(std::max(store.ColCount(), 0)));
    for (int r = 0; r < store.RowCount(); ++r) {
        store.Row(r).Views(cells);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            qreal w = 0;
            for (unsigned char b : cells[std::size_t(shown[i])])
                w += advance[b];
            kept[i].Offer(w, r);
        }
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        WidthRanks ranks = kept[i].Ranks();
        setAutoWidth(shown[i], widestRanked(shown[i], ranks));
    }
}

} // namespace controls
