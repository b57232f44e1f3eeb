#include "cadre/Ecrans.h"

#include <QHash>

namespace {
QHash<QString, TF_BaseClass> &Registre()
{
    static QHash<QString, TF_BaseClass> r;
    return r;
}
} // namespace

void EnregistrerEcran(const QString &nom, const TF_BaseClass &classe) { Registre().insert(nom, classe); }

void RetirerEcran(const QString &nom) { Registre().remove(nom); }

QStringList EcransEnregistres()
{
    QStringList noms = Registre().keys();
    noms.sort();
    return noms;
}

const TF_BaseClass *ClasseEcranNommee(const QString &nom)
{
    const auto it = Registre().constFind(nom);
    return it == Registre().constEnd() ? nullptr : &it.value();
}

TServicesPrincipal &ServicesPrincipal()
{
    static TServicesPrincipal s;
    return s;
}

QString TexteEcranIndisponible() { return QStringLiteral("Cet écran n'est pas encore disponible dans cette version."); }
