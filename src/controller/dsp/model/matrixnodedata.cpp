/*
 * Changes the crosspoint grid by whole input columns and keeps the input count in step with the
 * rows; the output count stays as constructed.
 */
#include "dsp/model/matrixnodedata.h"

#include <QtGlobal>

MatrixNodeData::MatrixNodeData(int inNum, int outNum)
    : m_inNum(qMax(0, inNum))
    , m_outNum(qMax(0, outNum))
    , m_rows(m_outNum, QVector<MatrixCell>(m_inNum))
    , m_modes(m_outNum, false)
{}

void MatrixNodeData::setModeAt(int i, bool mode)
{
    if (i >= 0 && i < m_modes.size())
        m_modes[i] = mode;
}

void MatrixNodeData::insertColumn(int at)
{
    if (at < 0)
        return;
    for (QVector<MatrixCell> &row : m_rows) {
        if (row.size() < at)
            row.resize(at);
        row.insert(at, MatrixCell());
    }
    // Filler columns count too: with 4 inputs, at = 6 gives 7.
    m_inNum = qMax(m_inNum, at) + 1;
}

void MatrixNodeData::removeColumn(int at)
{
    if (at < 0)
        return;
    for (QVector<MatrixCell> &row : m_rows) {
        if (at < row.size())
            row.remove(at);
    }
    if (at < m_inNum)
        --m_inNum;
}
