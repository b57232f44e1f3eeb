#include "core/Contexte.h"
#include "data/U_Data1.h"

namespace {
struct TContexte {
    std::function<QDate()> aujourdhui;
    std::function<bool(const QString &)> aDroit;
};

TContexte &Contexte()
{
    static TContexte c;
    return c;
}
} // namespace

void DefinirContexteUI(std::function<QDate()> aujourdhui, std::function<bool(const QString &)> aDroit)
{
    Contexte().aujourdhui = std::move(aujourdhui);
    Contexte().aDroit = std::move(aDroit);
}

QDate AujourdhuiUI() { return Contexte().aujourdhui ? Contexte().aujourdhui() : AujourdhuiServeur(); }

bool ADroitUI(const QString &droit)
{
    if (Contexte().aDroit)
        return Contexte().aDroit(droit);
    return Data1() && Data1()->ADroit(droit);
}
