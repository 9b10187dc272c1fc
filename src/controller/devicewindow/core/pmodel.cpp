/*
 * Tells from the model text whether a device is a "p" model.
 */
#include "pmodel.h"

bool isPModel(const QString &model)
{
    return model.contains(QLatin1String("kvr0808p")) || model.contains(QLatin1String("kvr1616p"));
}
