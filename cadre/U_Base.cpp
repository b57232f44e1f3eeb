#include "cadre/U_Base.h"
#include "core/EcouteurChangements.h"
#include "ui/Apparence.h"
#include "core/Requete.h"
#include "ui/TraductionFormes.h"
#include "base/U_Langue.h"
#include "ui/Messages.h"

#include <atomic>
#include <exception>

namespace {
std::atomic<quint64> prochaineAction{1};
} // namespace

TF_Base::TF_Base(QWidget *AOwner) : QWidget(AOwner)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setProperty("formeOrmizan", true);
    AppliquerAspectForme(this);
}

void TF_Base::Initialiser(const QVariant &AParam)
{
    FParam = AParam;
    Rafraichir();
}

QString TF_Base::Cle(const QMetaObject &classe, const QVariant &AParam)
{
    const QString parametre = AParam.isNull() || !AParam.isValid() ? QString() : AParam.toString();
    return QString::fromLatin1(classe.className()) + QLatin1Char(':') + parametre;
}

void TF_Base::Ecouter(const QStringList &tables, TRequete *requete)
{
    for (const QString &t : tables) {
        TEcoute e;
        e.Table = t.trimmed();
        e.DataSet = requete;
        e.AvecRequete = true;
        FEcoutes.append(e);
    }
}

void TF_Base::EcouterAction(const QStringList &tables, std::function<void()> action)
{
    const quint64 id = prochaineAction++;
    for (const QString &t : tables) {
        TEcoute e;
        e.Table = t.trimmed();
        e.Action = action;
        e.IdAction = id;
        FEcoutes.append(e);
    }
}

void TF_Base::RefreshFor(const QString &ATable)
{
    IEcouteurChangements *ecouteur = EcouteurChangements();
    if (!ecouteur)
        return;
    const int p = ecouteur->Passe();
    // A failing listener does not keep the others of the table from reloading; the
    // first failure is handed on once they all ran.
    std::exception_ptr echec;
    for (int i = 0; i < FEcoutes.size(); ++i) {
        const TEcoute &L = FEcoutes.at(i);
        if (L.Table.compare(ATable, Qt::CaseInsensitive) != 0 || L.Passe == p)
            continue;
        bool doublon = false;
        for (int j = 0; j < FEcoutes.size() && !doublon; ++j) {
            const TEcoute &M = FEcoutes.at(j);
            if (j == i || M.Passe != p)
                continue;
            if (L.AvecRequete)
                doublon = M.AvecRequete && M.DataSet == L.DataSet;
            else
                doublon = !M.AvecRequete && M.IdAction == L.IdAction;
        }
        FEcoutes[i].Passe = p;
        if (doublon)
            continue;
        // The list may change while an action runs: copy what is needed first.
        const QPointer<TRequete> requete = L.DataSet;
        const bool avecRequete = L.AvecRequete;
        const std::function<void()> action = L.Action;
        try {
            if (avecRequete) {
                if (requete)
                    ecouteur->RafraichirRequete(requete);
            } else if (action) {
                action();
            }
        } catch (...) {
            if (!echec)
                echec = std::current_exception();
        }
    }
    if (echec)
        std::rethrow_exception(echec);
}

bool TF_Base::AccepterAbandonSaisie(const QString &ATitre)
{
    const QStringList sections = SectionsNonEnregistrees();
    if (sections.isEmpty())
        return true;
    QString texte = Traduire(QStringLiteral("Des modifications ne sont pas enregistrées dans « %1 » :")).arg(ATitre);
    for (const QString &s : sections)
        texte += QStringLiteral("\n - ") + Traduire(s);
    texte += QStringLiteral("\n\n") + Traduire(QStringLiteral("Les enregistrer ?"));
    switch (DemanderEnregistrement(texte)) {
    case TChoixSaisie::Enregistrer: return EnregistrerSections() && SectionsNonEnregistrees().isEmpty();
    case TChoixSaisie::NePasEnregistrer: return true;
    case TChoixSaisie::Annuler: return false;
    }
    return false;
}

void TF_Base::Geler()
{
    if (FGel++ == 0)
        setUpdatesEnabled(false);
}

void TF_Base::Degeler()
{
    if (FGel == 0 || --FGel > 0)
        return;
    setUpdatesEnabled(true);
    update();
    repaint();
}

void TF_Base::RafraichirFige()
{
    Geler();
    try {
        {
            TEnFrancais francais;
            Rafraichir();
        }
        AppliquerTraductionForme(this);
    } catch (...) {
        Degeler();
        throw;
    }
    Degeler();
}
