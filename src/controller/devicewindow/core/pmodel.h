#pragma once

#include <QString>

// The two "p" models, which have a companion control board with an address of its own: the
// model text contains "kvr0808p" or "kvr1616p" (case-sensitive).
bool isPModel(const QString &model);
