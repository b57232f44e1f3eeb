#include "ui/TraductionFormes.h"

namespace {
TTraductionForme &Traduction()
{
    static TTraductionForme t;
    return t;
}
} // namespace

void DefinirTraductionFormes(TTraductionForme traduction) { Traduction() = std::move(traduction); }

void AppliquerTraductionForme(QWidget *forme)
{
    if (Traduction() && forme)
        Traduction()(forme);
}
