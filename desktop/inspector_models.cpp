/*
 * Table models for the inspector views. MemoryTableModel shows one row per memory record:
 * breakpoint mark, address, opcode, mnemonic, operand, and the source line and text the record
 * came from. It highlights the row at cp_, and on new memory it signals only the rows that differ.
 * WordListModel shows key/value pairs in decimal and hex, with the names marked at each key, and
 * grows and shrinks at its top row. InterruptLinesModel lists lines with their vector and pending
 * flag and is reset whole when they change.
 */
#include "desktop/inspector_models.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>

#include "isa/disassembly.h"
#include "session/shared_texts.h"

namespace tavrin {

namespace {
// Colours for the row at cp_, for the breakpoint mark, and for records that have no source entry.
const QColor kCurrentRow(255, 236, 150);
const QColor kBreakpoint(200, 30, 30);
const QColor kNoSource(140, 140, 140);

// Decodes the shared texts as UTF-8; record sources and mnemonics below are read as Latin-1
// instead.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

// A dollar sign, then the value as an unsigned 32-bit number in eight zero-padded upper-case hex
// digits: 255 gives "$000000FF".
QString HexWord(Word value) {
    return QStringLiteral("$%1")
        .arg(static_cast<quint32>(value), 8, 16, QLatin1Char('0'))
        .toUpper();
}

MemoryTableModel::MemoryTableModel(const IDebugControl& debug, QObject* parent)
    : QAbstractTableModel(parent), debug_(debug) {}

int MemoryTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(memory_.size());
}

int MemoryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant MemoryTableModel::data(const QModelIndex& index, int role) const {
    const Word address = index.row();
    if (!index.isValid() || !IsRow(address)) return {};
    const Instruction& record = memory_[static_cast<std::size_t>(address)];
    // sources_ may be shorter than memory_. Records beyond it show empty Line and Source cells and
    // are drawn grey.
    const RecordSource* source = address < static_cast<Word>(sources_.size())
                                     ? &sources_[static_cast<std::size_t>(address)]
                                     : nullptr;
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case kBreak:
                    return debug_.HasBreakpoint(address) ? Text(texts::kBreakpointMark) : QString();
                case kAddress:
                    return address;
                case kOpcode:
                    return record.opcode;
                case kMnemonic: {
                    const std::string_view mnemonic = MnemonicOf(record.opcode);
                    return QString::fromLatin1(mnemonic.data(),
                                               static_cast<qsizetype>(mnemonic.size()));
                }
                case kOperand:
                    return record.Operand();
                case kLine:
                    // A line of 0 or less also shows nothing, yet such a record still counts as
                    // having a source for its colour.
                    return source != nullptr && source->line > 0 ? QVariant(source->line)
                                                                 : QVariant();
                case kSource:
                    return source != nullptr
                               ? QString::fromLatin1(source->text.data(),
                                                     static_cast<qsizetype>(source->text.size()))
                               : QString();
                default:
                    return {};
            }
        case Qt::BackgroundRole:
            // SetMemory signals both the old and the new cp row, so the highlight moves without a
            // reset.
            return address == cp_ ? QBrush(kCurrentRow) : QVariant();
        case Qt::ForegroundRole:
            // The break column is always red, even on records without a source.
            if (index.column() == kBreak) return QBrush(kBreakpoint);
            return source == nullptr ? QBrush(kNoSource) : QVariant();
        case Qt::TextAlignmentRole:
            return index.column() == kSource || index.column() == kMnemonic
                       ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                       : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ToolTipRole:
            return index.column() == kBreak
                       ? QStringLiteral("Double-click to set or clear a breakpoint")
                       : QVariant();
        default:
            return {};
    }
}

QVariant MemoryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only column titles are given; vertical headers and other roles get none.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case kBreak:
            return Text(texts::kBreakpointColumn);
        case kAddress:
            return Text(texts::kAddressColumn);
        case kOpcode:
            return Text(texts::kOpcodeColumn);
        case kMnemonic:
            return Text(texts::kMnemonicColumn);
        case kOperand:
            return Text(texts::kOperandColumn);
        case kLine:
            return Text(texts::kSourceLineColumn);
        case kSource:
            return Text(texts::kSourceColumn);
        default:
            return {};
    }
}

void MemoryTableModel::SetMemory(const std::vector<Instruction>& memory, Word cp) {
    // A change in size resets the whole model, since rows come and go; cp_ is taken over in the
    // same reset, and no row signals are needed.
    if (memory.size() != memory_.size()) {
        beginResetModel();
        memory_ = memory;
        cp_ = cp;
        endResetModel();
        return;
    }
    // One signal for the span of changed records; in a running program that
    // is usually a variable or two and the stack.
    int first = -1;
    int last = -1;
    // Finds the first and last records that differ in opcode or operand. For example, changes at 5
    // and 9 copy records 5 to 9 and signal rows 5 to 9 at once, although 6 to 8 did not change.
    for (std::size_t i = 0; i < memory.size(); ++i) {
        if (memory[i].opcode != memory_[i].opcode || memory[i].Operand() != memory_[i].Operand()) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
        }
    }
    if (first >= 0) {
        std::copy(memory.begin() + first, memory.begin() + last + 1, memory_.begin() + first);
        RowsChanged(first, last);
    }
    // When cp moves, both the row that lost the highlight and the row that got it are repainted,
    // each only if IsRow accepts it.
    if (cp != cp_) {
        const Word old = cp_;
        cp_ = cp;
        if (IsRow(old)) RowsChanged(old, old);
        if (IsRow(cp_)) RowsChanged(cp_, cp_);
    }
}

void MemoryTableModel::SetSources(std::vector<RecordSource> sources) {
    sources_ = std::move(sources);
    // Sources feed Line, Source and the colour of every row, so all rows are signalled; the row
    // count stays the same.
    if (!memory_.empty()) RowsChanged(0, static_cast<int>(memory_.size()) - 1);
}

void MemoryTableModel::BreakpointChanged(Word address) {
    // Only the break column depends on breakpoints, so only that one cell is signalled.
    if (IsRow(address)) emit dataChanged(index(address, kBreak), index(address, kBreak));
}

void MemoryTableModel::RowsChanged(int first, int last) {
    emit dataChanged(index(first, 0), index(last, kColumnCount - 1));
}

WordListModel::WordListModel(QString keyTitle, QObject* parent)
    : QAbstractTableModel(parent), keyTitle_(std::move(keyTitle)) {}

int WordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int WordListModel::columnCount(const QModelIndex& parent) const {
    // Key, decimal value, hex value, and the names marked at that key.
    return parent.isValid() ? 0 : 4;
}

QVariant WordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const auto& [key, value] = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole) {
        return index.column() == 3 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                   : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case 0:
            return key;
        case 1:
            return value;
        case 2:
            return HexWord(value);
        case 3: {
            QStringList names;
            // Lists every mark at this key in marks_ order, separated by spaces. Marks (4,"a"),
            // (9,"b") and (4,"c") give "a c" in the row whose key is 4.
            for (const auto& [at, name] : marks_) {
                if (at == key) names << name;
            }
            return names.join(QLatin1Char(' '));
        }
        default:
            return {};
    }
}

QVariant WordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case 0:
            return keyTitle_;
        case 1:
            return Text(texts::kDecimalColumn);
        case 2:
            return Text(texts::kHexColumn);
        default:
            return QString();
    }
}

void WordListModel::SetRows(std::vector<Row> rows, std::vector<std::pair<Word, QString>> marks) {
    // Equal rows and marks send no signal at all.
    if (rows == rows_ && marks == marks_) return;
    // A stack grows and shrinks at its first row: insert or remove there, so
    // that the view keeps its scroll position.
    const int before = static_cast<int>(rows_.size());
    const int after = static_cast<int>(rows.size());
    // Example: 3 rows becoming 5 inserts 2 blank rows at 0 and 1; 5 becoming 3 removes rows 0 and
    // 1. Either way the count already matches before the contents are copied in.
    if (after > before) {
        beginInsertRows({}, 0, after - before - 1);
        rows_.insert(rows_.begin(), static_cast<std::size_t>(after - before), Row{});
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, 0, before - after - 1);
        rows_.erase(rows_.begin(), rows_.begin() + (before - after));
        endRemoveRows();
    }
    // Every row may have shifted, so the new contents replace all the rows and one dataChanged
    // covers them all.
    rows_ = std::move(rows);
    marks_ = std::move(marks);
    // Skipped when there are no rows, since index(-1, 3) would be invalid.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, 3));
}

int InterruptLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int InterruptLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant InterruptLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(lines_.size())) return {};
    const InterruptLineState& line = lines_[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole) {
        // The pending text aligns left; line and vector numbers align right.
        return index.column() == kPending ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                          : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case kLine:
            return line.line;
        case kVector:
            // 0 is a disabled line that is still shown because it is pending.
            return line.vector;
        case kPending:
            return line.pending ? QString::fromUtf8(texts::kLinePending) : QString();
        default:
            return {};
    }
}

QVariant InterruptLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case kLine:
            return QString::fromUtf8(texts::kLineColumn);
        case kVector:
            return QString::fromUtf8(texts::kVectorColumn);
        case kPending:
            return QString::fromUtf8(texts::kPendingColumn);
        default:
            return {};
    }
}

void InterruptLinesModel::SetLines(const std::vector<InterruptLineState>& lines) {
    // Equal lists send nothing, so views are not reset on every refresh.
    if (lines == lines_) return;
    // A handful of rows at most in practice: rebuilt whole.
    beginResetModel();
    lines_ = lines;
    endResetModel();
}

}  // namespace tavrin
