#include "ui/Contexte.h"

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

QDate AujourdhuiUI() { return Contexte().aujourdhui ? Contexte().aujourdhui() : QDate::currentDate(); }

bool ADroitUI(const QString &droit) { return Contexte().aDroit && Contexte().aDroit(droit); }
