// Preparation of the demonstration database (stock start, references, team leaders,
// accounts and their sessions) and the day loop of its history.
#include "demo/GenerateurInterne.h"
#include "base/Erreurs.h"

#include <QElapsedTimer>

namespace DemoInterne {

QString Texte(const char *t) { return QString::fromUtf8(t); }

QString Guid(THasard &h)
{
    quint64 a = h.Suivant(), b = h.Suivant();
    a = (a & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL; // version 4
    b = (b & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL; // variant 10
    const QString x = QStringLiteral("%1%2").arg(a, 16, 16, QLatin1Char('0')).arg(b, 16, 16, QLatin1Char('0'));
    return x.left(8) + QLatin1Char('-') + x.mid(8, 4) + QLatin1Char('-') + x.mid(12, 4) + QLatin1Char('-') + x.mid(16, 4)
           + QLatin1Char('-') + x.mid(20);
}

QString Immatriculation(THasard &h)
{
    static const int wilayas[] = {16, 9, 35, 10, 15, 26, 44, 2};
    return QStringLiteral("%1-%2%3-%4")
        .arg(h.Entier(1, 99999), 5, 10, QLatin1Char('0'))
        .arg(h.Entier(1, 3))
        .arg(h.Entier(5, 25), 2, 10, QLatin1Char('0'))
        .arg(wilayas[h.Entier(0, 7)], 2, 10, QLatin1Char('0'));
}

QVariant Ou(const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); }
QVariant Compte(int n) { return n < 0 ? QVariant() : QVariant(n); }

// New rotations of the calendar introduced during the period (forward rotation, every
// team works each shift in turn): morning, afternoon, night, rest team ids.
const int NouvellesRotations[4][4] = {{1, 2, 3, 4}, {4, 1, 2, 3}, {3, 4, 1, 2}, {2, 3, 4, 1}};

QStringList TGenerateur::Equipes(const QDate &jour)
{
    const TReponse r = FAdmin->Lire(
        QStringLiteral("SELECT equipe_matin, equipe_apres_midi, equipe_nuit FROM dbo.F_Planning_Jour(:p0)"), {jour});
    if (r.NbLignes() == 0)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Aucun calendrier de rotation en vigueur le %1.").arg(jour.toString(Qt::ISODate)));
    return r.lignes.first();
}

TReferenceUsine TGenerateur::ReferenceDu(int produitId, const QDate &jour) const
{
    const QMap<QDate, TReferenceUsine> &v = FReferences.value(produitId);
    auto it = v.upperBound(jour);
    Q_ASSERT(it != v.begin());
    return (--it).value();
}

void TGenerateur::Preparer()
{
    B.appels.contexte = QStringLiteral("préparation");
    FAdmin = std::make_unique<TSessionDemo>(P, Base, &B.appels);
    FAdmin->OuvrirSession(QStringLiteral("admin"), O.mdpAdmin, O.mdpComptes);

    // The history ends before the current operational date of the server's clock, so that
    // every date and time it carries is already past.
    const QDate aujourdhui = QDate::fromString(
        FAdmin->Lire(QStringLiteral("SELECT date_operationnelle FROM dbo.F_Contexte_Poste(dbo.F_Maintenant())")).lignes.value(0).value(0),
        Qt::ISODate);
    B.fin = O.fin.isValid() ? O.fin : aujourdhui.addDays(-1);
    if (!aujourdhui.isValid() || B.fin >= aujourdhui)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("L'historique doit se terminer avant la journée en cours du serveur (%1).")
                                            .arg(aujourdhui.toString(Qt::ISODate)));
    if (O.jours < 1 || O.jours > JoursDemoMax)
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Nombre de jours invalide (1 à %1).").arg(JoursDemoMax));
    B.debut = B.fin.addDays(1 - O.jours);

    const TReponse postes = FAdmin->Lire(QStringLiteral("SELECT code, heure_debut FROM dbo.postes ORDER BY ordre"));
    for (int i = 0; i < postes.NbLignes(); ++i)
        for (int k = 0; k < 3; ++k)
            if (postes.lignes.at(i).at(0).trimmed() == FCodesPostes[k])
                FDebuts[k] = QTime::fromString(postes.lignes.at(i).at(1), QStringLiteral("HH:mm:ss"));

    // Stock follow-up from the first day of the history.
    FAdmin->Appeler(QStringLiteral("SELECT dbo.P_Admin_Modifier_Parametre('DATE_DEBUT_STOCKS', :p0)"),
                    {B.debut.toString(Qt::ISODate)});

    // Products and their reference versions; a product without a reference in force on
    // the first day gets one with the values of its earliest version.
    const TReponse refs = FAdmin->Lire(QStringLiteral(
        "SELECT r.produit_id, p.code, r.date_effet, r.pieces_par_coupe, r.pieces_par_claie, r.pieces_par_butee,"
        " r.pieces_par_palette, r.briques_par_wagon, r.piles_par_wagon, r.poids_brique_kg"
        " FROM dbo.references_production r JOIN dbo.produits p ON p.id = r.produit_id"
        " WHERE p.actif ORDER BY p.code, r.date_effet"));
    QVector<int> produits;
    for (int i = 0; i < refs.NbLignes(); ++i) {
        const QStringList &l = refs.lignes.at(i);
        TReferenceUsine r;
        r.produitId = l.at(0).toInt();
        r.code = l.at(1);
        r.piecesParCoupe = l.at(3).toInt();
        r.piecesParClaie = l.at(4).toInt();
        r.piecesParButee = l.at(5).toInt();
        r.piecesParPalette = l.at(6).toInt();
        r.briquesParWagon = l.at(7).toInt();
        r.pilesParWagon = l.at(8).toInt();
        r.poidsBriqueKg = l.at(9).toDouble();
        FReferences[r.produitId].insert(QDate::fromString(l.at(2), Qt::ISODate), r);
        if (!produits.contains(r.produitId))
            produits << r.produitId;
    }
    if (produits.isEmpty())
        throw EOrmizan(EOrmizan::Autre, QStringLiteral("Aucun produit actif avec une référence de calcul."));
    for (int p : produits) {
        QMap<QDate, TReferenceUsine> &v = FReferences[p];
        if (v.firstKey() > B.debut) {
            const TReferenceUsine r = v.first();
            FAdmin->Appeler(QStringLiteral("SELECT dbo.P_Admin_Ajouter_Reference(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9)"),
                            {p, B.debut, r.piecesParCoupe, r.piecesParClaie, r.piecesParButee, r.piecesParPalette,
                             r.briquesParWagon, r.pilesParWagon, r.poidsBriqueKg,
                             QStringLiteral("Reprise de l'historique de production antérieur")});
            v.insert(B.debut, r);
        }
    }

    // One new reference (a new palletising plan of the second product) and one new
    // rotation calendar during the period, after every version already recorded.
    if (O.jours >= 3) {
        const int produit = produits.value(1, produits.first());
        const QDate apres = FReferences.value(produit).lastKey().addDays(1);
        const QDate jour = qMax(B.debut.addDays(O.jours * 3 / 5), apres);
        if (jour <= B.fin && jour > B.debut)
            B.jourReference = jour;
        B.jourCalendrier = B.debut.addDays(qMax(1, O.jours * 2 / 5));
        if (B.jourCalendrier == B.jourReference)
            B.jourCalendrier = B.jourCalendrier.addDays(-1);
        if (B.jourCalendrier <= B.debut)
            B.jourCalendrier = QDate();
    }

    CreerComptes();

    // Lines 1 and 2 start on the first two products.
    QVector<TReferenceUsine> enVigueur;
    for (int p : produits)
        enVigueur << ReferenceDu(p, B.debut);
    FUsine = std::make_unique<TUsine>(enVigueur, produits.first(), produits.value(1, produits.first()));
}

void TGenerateur::CreerComptes()
{
    // Team leaders first (the administrator's settings), then the accounts, each of
    // which logs in once and chooses its password as the first log-in requires.
    for (const TCompteDemo &c : ComptesDemo()) {
        if (c.role == 3)
            FAdmin->Appeler(QStringLiteral("SELECT dbo.P_Admin_Modifier_Equipe(:p0, :p1, :p2)"),
                            {c.equipe - 'A' + 1, QStringLiteral("Équipe %1").arg(QLatin1Char(c.equipe)), Texte(c.nom)});
    }
    for (const TCompteDemo &c : ComptesDemo()) {
        const TReponse r = FAdmin->Appeler(QStringLiteral("SELECT id FROM dbo.P_Admin_Enregistrer_Utilisateur(NULL, :p0, :p1, :p2, true, :p3)"),
                                           {Texte(c.login), Texte(c.nom), c.role, O.mdpComptes});
        if (!r.ok)
            throw EOrmizan(EOrmizan::BaseDonnees, QStringLiteral("Création du compte « %1 » refusée : %2").arg(Texte(c.login), r.message));
        auto s = std::make_shared<TSessionDemo>(P, Base, &B.appels);
        s->OuvrirSession(Texte(c.login), O.mdpComptes, O.mdpComptes);
        if (c.role == 3)
            FChefs.insert(QLatin1Char(c.equipe), s);
        else if (c.role == 2)
            FFours.insert(QLatin1Char(c.equipe), s);
        else
            FDirection << s;
    }
}

void TGenerateur::Evenements(const QDate &jour)
{
    if (jour == B.jourCalendrier) {
        Contexte(jour, QStringLiteral("nouveau calendrier"));
        const TReponse r = FAdmin->Appeler(QStringLiteral("SELECT id FROM dbo.P_Admin_Nouveau_Calendrier(:p0, :p0, 3, :p1)"),
                                           {jour, QStringLiteral("Passage aux rotations de 3 jours (nouvel accord d'organisation du travail)")});
        if (r.ok) {
            for (int k = 0; k < 4; ++k)
                FAdmin->Appeler(QStringLiteral("SELECT dbo.P_Admin_Modifier_Rotation(:p0, :p1, :p2, :p3, :p4, :p5)"),
                                {r.Entier(QStringLiteral("id")), QStringLiteral("R%1").arg(k + 1), NouvellesRotations[k][0],
                                 NouvellesRotations[k][1], NouvellesRotations[k][2], NouvellesRotations[k][3]});
        }
    }
    if (jour == B.jourReference) {
        Contexte(jour, QStringLiteral("nouvelle référence"));
        const QVector<int> produits = FUsine->Produits();
        TReferenceUsine r = ReferenceDu(produits.value(1, produits.first()), jour);
        r.piecesParPalette = r.piecesParPalette + qMax(1, r.piecesParPalette / 23);
        const TReponse rep = FAdmin->Appeler(
            QStringLiteral("SELECT dbo.P_Admin_Ajouter_Reference(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9)"),
            {r.produitId, jour, r.piecesParCoupe, r.piecesParClaie, r.piecesParButee, r.piecesParPalette, r.briquesParWagon,
             r.pilesParWagon, r.poidsBriqueKg,
             QStringLiteral("Nouveau plan de palettisation : %1 briques par palette").arg(r.piecesParPalette)});
        if (rep.ok) {
            FReferences[r.produitId].insert(jour, r);
            FUsine->ChangerReference(r);
        }
    }
}

void TGenerateur::ViderTout()
{
    FAdmin->Vider();
    for (const auto &s : std::as_const(FChefs))
        s->Vider();
    for (const auto &s : std::as_const(FFours))
        s->Vider();
    for (const auto &s : std::as_const(FDirection))
        s->Vider();
}

void TGenerateur::Generer(const TSuiviDemo &suivi)
{
    QElapsedTimer chrono;
    chrono.start();
    Preparer();
    B.jours = O.jours;
    for (int i = 0; i < O.jours; ++i) {
        const QDate jour = B.debut.addDays(i);
        THasard h = Racine.Branche(quint64(i) + 1);
        // Everything of the day before is recorded before the morning's work.
        ViderTout();
        Evenements(jour);
        const QStringList equipes = Equipes(jour);
        TSessionDemo &chefMatin = *FChefs.value(equipes.at(0).at(0));
        // 06:00: the morning chief counts the stocks of the day that just ended; then
        // management handles the files transmitted, and the chief corrects what came back.
        if (i > 0)
            Stocks(jour.addDays(-1), chefMatin, h, i == 1);
        Direction(jour, h);
        chefMatin.Vider();
        Corriger(jour, chefMatin, h);
        for (int k = 0; k < 3; ++k) {
            const QChar equipe = equipes.at(k).at(0);
            // The last night file of the history is still being checked.
            Poste(jour, k, *FChefs.value(equipe), *FFours.value(equipe), h, !(i == O.jours - 1 && k == 2));
        }
        if (suivi)
            suivi(i + 1, O.jours, jour);
    }
    // The count of the last day, taken this morning.
    ViderTout();
    THasard h = Racine.Branche(quint64(O.jours) + 1);
    const QStringList equipes = Equipes(B.fin.addDays(1));
    Stocks(B.fin, *FChefs.value(equipes.at(0).at(0)), h, O.jours == 1);
    ViderTout();
    B.dureeMs = chrono.elapsed();
}

} // namespace DemoInterne

const QVector<TCompteDemo> &ComptesDemo()
{
    static const QVector<TCompteDemo> comptes = {
        {"chef.a", "Karim Benali", 3, 'A'},       {"chef.b", "Yacine Haddad", 3, 'B'},
        {"chef.c", "Samir Bouzid", 3, 'C'},       {"chef.d", "Nadir Mansouri", 3, 'D'},
        {"four.a", "Rachid Aït Ahmed", 2, 'A'},   {"four.b", "Hocine Ferhat", 2, 'B'},
        {"four.c", "Mehdi Saadi", 2, 'C'},        {"four.d", "Amine Khelifi", 2, 'D'},
        {"direction", "Mourad Belkacem", 4, 0},   {"dir.production", "Leïla Hamidi", 4, 0},
    };
    return comptes;
}

TBilanDemo GenererDemo(const TParametresConnexion &p, const QString &base, const TOptionsDemo &options, const TSuiviDemo &suivi)
{
    TBilanDemo bilan;
    DemoInterne::TGenerateur g(p, base, options, bilan);
    g.Generer(suivi);
    return bilan;
}
