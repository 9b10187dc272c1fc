#pragma once

#include "dsp/model/matrixcell.h"

#include <QVector>

// The DSP matrix mixer: one row per output holding one crosspoint per input, and one
// gain-sharing flag per output.
class MatrixNodeData
{
public:
    using Rows = QVector<QVector<MatrixCell>>;

    // A negative count gives an empty dimension; every crosspoint starts off at 0 dB.
    MatrixNodeData(int inNum, int outNum);

    int getInNum() const { return m_inNum; }
    int getOutNum() const { return m_outNum; }
    // The grid, [output][input], for reading and changing cells.
    Rows &rows() { return m_rows; }
    const Rows &rows() const { return m_rows; }
    // Index accessors: an index outside the list reads false and writes nothing.
    bool modeAt(int i) const { return m_modes.value(i); }
    void setModeAt(int i, bool mode);
    QVector<bool> getModeList() const { return m_modes; }
    // A column off at 0 dB before column `at` of every row (rows shorter than `at` are first
    // filled with such crosspoints), so that every other column keeps its crosspoints.
    void insertColumn(int at);
    // Removes column `at` from every row that has it; the later columns move down by one.
    void removeColumn(int at);

private:
    int m_inNum;
    int m_outNum;
    Rows m_rows;
    QVector<bool> m_modes;
};
