// Table models of the inspector: the whole memory as a listing, and short
// lists of words (the stack, the internal cells). They are fed copies of the
// machine and report only the rows that changed, so a frame costs little.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <utility>
#include <vector>

#include "assembler/assembly.h"
#include "machine/controller.h"

namespace tavrin {

class MemoryTableModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { kBreak, kAddress, kOpcode, kMnemonic, kOperand, kLine, kSource, kColumnCount };

    explicit MemoryTableModel(const IDebugControl& debug, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Takes the records and the code pointer of a copy of the machine.
    void SetMemory(const std::vector<Instruction>& memory, Word cp);
    // Where each record came from; empty when the memory was not assembled.
    void SetSources(std::vector<RecordSource> sources);
    // The breakpoint at this record changed.
    void BreakpointChanged(Word address);
    Word Cp() const { return cp_; }

  private:
    bool IsRow(Word address) const {
        return address >= 0 && address < static_cast<Word>(memory_.size());
    }
    void RowsChanged(int first, int last);

    const IDebugControl& debug_;
    std::vector<Instruction> memory_;
    std::vector<RecordSource> sources_;
    Word cp_ = -1;
};

// Rows of (address or port, word), the word in decimal and hexadecimal.
class WordListModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    using Row = std::pair<Word, Word>;

    WordListModel(QString keyTitle, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // `marks` names rows by key, e.g. the frame base on the stack.
    void SetRows(std::vector<Row> rows, std::vector<std::pair<Word, QString>> marks = {});
    const std::vector<Row>& Rows() const { return rows_; }

  private:
    QString keyTitle_;
    std::vector<Row> rows_;
    std::vector<std::pair<Word, QString>> marks_;
};

// The interrupt lines that are enabled or pending: line, vector (the
// handler's record), and whether it waits to be serviced.
class InterruptLinesModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { kLine, kVector, kPending, kColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetLines(const std::vector<InterruptLineState>& lines);
    const std::vector<InterruptLineState>& Lines() const { return lines_; }

  private:
    std::vector<InterruptLineState> lines_;
};

// "$0000002A": a word as eight hexadecimal digits, two's complement.
QString HexWord(Word value);

}  // namespace tavrin
