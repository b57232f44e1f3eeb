// Report templates without display: the text form and its refusals, expressions and
// their errors, value formats, the standard template's layout, pagination.
#include "base/Erreurs.h"
#include "core/etats/ExpressionsEtat.h"
#include "core/etats/MiseEnPageEtat.h"
#include "core/etats/ModeleStandard.h"

#include <QTest>
#include <cmath>

Q_DECLARE_METATYPE(TPageEtat)

namespace {

TJeuDonnees Jeu(int lignes)
{
    const QStringList noms = {"periode", "produit", "piles", "casse_pct"};
    const QVector<QMetaType> types = {QMetaType(QMetaType::QDate), QMetaType(QMetaType::QString),
                                      QMetaType(QMetaType::LongLong), QMetaType(QMetaType::Double)};
    QVector<QVector<QVariant>> r;
    for (int i = 0; i < lignes; ++i)
        r.append({QDate(2026, 1, 1).addDays(i), QStringLiteral("B%1").arg(i % 3), qlonglong(1000 + i), 3.125});
    return TJeuDonnees(noms, types, r);
}

const QStringList SPECS = {"periode|Du|D", "produit|Produit", "piles|Piles|N0|S", "casse_pct|Casse|P"};

QString Refus(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EOrmizan &e) {
        return e.Message();
    }
    return QStringLiteral("(accepté)");
}

const TCelluleEtat *Trouver(const TBandeEtat &b, const QString &texte)
{
    for (const TCelluleEtat &c : b.Cellules)
        if (c.Texte == texte)
            return &c;
    return nullptr;
}

} // namespace

class TestModeleEtat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The standard template: widths by weight, totals, "Total", formats, bands, footer.
    void modeleStandard()
    {
        const QVector<TColonne> colonnes = ColonnesEtat(SPECS);
        QCOMPARE(colonnes.size(), 4);
        QCOMPARE(colonnes.at(1).Titre, QStringLiteral("Produit"));
        QVERIFY(colonnes.at(2).Somme);
        QVERIFY(!colonnes.at(3).Somme);
        // Flags other than exactly "S" give no total; a missing caption gives the field name.
        const QVector<TColonne> autres = ColonnesEtat({"a||N0|s", "b||N0|SM", "c||N0|TL=380", "d"});
        QCOMPARE(autres.at(0).Somme, true);
        QCOMPARE(autres.at(1).Somme, false);
        QCOMPARE(autres.at(2).Somme, false);
        QCOMPARE(autres.at(3).Titre, QStringLiteral("d"));

        const TModeleEtat m = ModeleStandard(ColonnesEtat({"periode|Du|D", "produit|Produit", "piles|Piles|N0|S"}));
        QVERIFY(m.Page.Paysage);
        QCOMPARE(m.Page.LargeurMm, 297.0);
        QCOMPARE(m.Page.HauteurMm, 210.0);
        QCOMPARE(m.Page.MargeGauche + m.Page.MargeDroite + m.Page.MargeHaut + m.Page.MargeBas, 32.0);
        const double W = 281 * 96 / 25.4;
        QVERIFY(std::fabs(m.LargeurUtile() - W) < 1e-6);
        QStringList hauteurs;
        for (const TBandeEtat &b : m.Bandes)
            hauteurs << QStringLiteral("%1=%2").arg(MotBande(b.Genre)).arg(b.Hauteur);
        QCOMPARE(hauteurs.join(' '), QStringLiteral("titre=58 entete_page=40 donnees=18 resume=20 pied_page=22"));

        const TBandeEtat &d = *m.Bande(TGenreBande::Donnees);
        QCOMPARE(d.Jeu, QStringLiteral("Rapport"));
        QCOMPARE(d.Cellules.size(), 3);
        const double l0 = d.Cellules.at(0).Largeur, l1 = d.Cellules.at(1).Largeur, l2 = d.Cellules.at(2).Largeur;
        QVERIFY(std::fabs(l0 / l2 - 1.25) < 1e-9);
        QVERIFY(std::fabs(l1 / l2 - 0.85) < 1e-9);
        QVERIFY(std::fabs(l0 + l1 + l2 - W) < 1e-6);
        QCOMPARE(d.Cellules.at(1).X, l0);
        QCOMPARE(d.Cellules.at(2).Texte, QStringLiteral("[Rapport.\"piles\"]"));
        QCOMPARE(d.Cellules.at(0).Format, QStringLiteral("D"));
        QCOMPARE(d.Cellules.at(0).AlignementH, TAlignementH::Centre);
        QCOMPARE(d.Cellules.at(2).AlignementH, TAlignementH::Droite);
        QCOMPARE(d.Cellules.at(2).Cadre, QStringLiteral("GDB"));

        const TBandeEtat &h = *m.Bande(TGenreBande::EntetePage);
        QCOMPARE(h.Cellules.at(1).Texte, QStringLiteral("Produit"));
        QVERIFY(h.Cellules.at(1).Gras && h.Cellules.at(1).AvecFond);
        QCOMPARE(h.Cellules.at(1).Fond, quint32(0xF3F0EA));
        QCOMPARE(h.Cellules.at(1).Cadre, QStringLiteral("GDHB"));
        QCOMPARE(h.Cellules.at(1).Taille, 7.0);

        const TBandeEtat &r = *m.Bande(TGenreBande::Resume);
        QCOMPARE(r.Cellules.size(), 2);
        QCOMPARE(r.Cellules.at(0).Texte, QStringLiteral("Total"));
        QCOMPARE(r.Cellules.at(0).X, 0.0);
        QCOMPARE(r.Cellules.at(1).Texte, QStringLiteral("[SUM(<Rapport.\"piles\">,Donnees)]"));
        QCOMPARE(r.Cellules.at(1).X, d.Cellules.at(2).X);
        QCOMPARE(r.Cellules.at(1).Format, QStringLiteral("N0"));

        const TBandeEtat &t = *m.Bande(TGenreBande::Titre);
        QCOMPARE(t.Cellules.at(0).Texte, QStringLiteral("[Titre]"));
        QCOMPARE(t.Cellules.at(0).Couleur, quint32(0xB4472E));
        QCOMPARE(t.Cellules.at(0).Taille, 14.0);
        QCOMPARE(t.Cellules.at(1).Y, 28.0);
        const TBandeEtat &p = *m.Bande(TGenreBande::PiedPage);
        QCOMPARE(p.Cellules.at(0).Texte, QStringLiteral("QUELTA ORMIZAN - imprimé le [Date] à [Time]"));
        QCOMPARE(p.Cellules.at(1).Texte, QStringLiteral("Page [Page#] / [TotalPages#]"));
        QCOMPARE(p.Cellules.at(1).AlignementH, TAlignementH::Droite);
        QCOMPARE(p.Cellules.at(1).X, W / 2);
        for (const TBandeEtat &b : m.Bandes)
            for (const TCelluleEtat &c : b.Cellules) {
                QCOMPARE(c.Police, QStringLiteral("Arial"));
                QCOMPARE(c.AlignementV, TAlignementV::Centre);
            }

        // When the first column has a total, no "Total"; a percentage column has none.
        const TModeleEtat m2 = ModeleStandard(ColonnesEtat({"piles|Piles|N0|S", "casse_pct|Casse|P"}));
        QCOMPARE(m2.Bande(TGenreBande::Resume)->Cellules.size(), 1);
        QVERIFY(!Trouver(*m2.Bande(TGenreBande::Resume), QStringLiteral("Total")));
        QCOMPARE(m2.Bande(TGenreBande::Donnees)->Cellules.at(1).Format, QStringLiteral("P"));
    }

    // Values of cells with their format codes.
    void formats_data()
    {
        QTest::addColumn<QVariant>("valeur");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("texte");
        const QString nbsp(QChar(0x00A0));
        QTest::newRow("P") << QVariant(3.125) << "P" << "3,125 %";
        QTest::newRow("P entier") << QVariant(qlonglong(4)) << "P" << "4,000 %";
        QTest::newRow("N0 milliers") << QVariant(1234567.4) << "N0" << "1" + nbsp + "234" + nbsp + "567";
        QTest::newRow("N2 négatif") << QVariant(-1234.5) << "N2" << "-1" + nbsp + "234,50";
        QTest::newRow("N3") << QVariant(12.0) << "N3" << "12,000";
        QTest::newRow("N6") << QVariant(1.5) << "N6" << "1,500000";
        QTest::newRow("D") << QVariant(QDate(2026, 3, 7)) << "D" << "07/03/2026";
        QTest::newRow("DT") << QVariant(QDateTime(QDate(2026, 3, 7), QTime(22, 5))) << "DT" << "07/03/2026 22:05";
        QTest::newRow("date sans format") << QVariant(QDate(2026, 3, 7)) << "" << "07/03/2026";
        QTest::newRow("texte formaté N0") << QVariant(QStringLiteral("B12")) << "N0" << "B12";
        QTest::newRow("nombre sans format") << QVariant(2.5) << "" << "2,5";
        QTest::newRow("nul") << QVariant(QMetaType(QMetaType::Double)) << "N2" << "";
    }
    void formats()
    {
        QFETCH(QVariant, valeur);
        QFETCH(QString, format);
        QFETCH(QString, texte);
        QCOMPARE(TexteFormate(valeur, format), texte);
    }

    // Expressions: what is understood, and the refusals naming the cell.
    void expressions_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("resultat"); // text of row 0 in the data band, or the refusal
        QTest::newRow("littéral et variables") << "[Titre] - [SousTitre]" << "Production - Mars";
        QTest::newRow("champ guillemets") << "[Rapport.\"piles\"]" << "1000";
        QTest::newRow("champ nu, casse libre") << "[rapport.PILES]" << "1000";
        QTest::newRow("somme") << "[SUM(<Rapport.\"piles\">,Donnees)]" << "3003";
        QTest::newRow("somme sans bande") << "[sum(<Rapport.\"piles\">)]" << "3003";
        QTest::newRow("moyenne min max compte")
            << "[AVG(<Rapport.\"piles\">)]/[MIN(<Rapport.\"piles\">)]/[MAX(<Rapport.\"piles\">)]/[COUNT(<Rapport.\"piles\">)]"
            << "1001/1000/1002/3";
        QTest::newRow("pages") << "Page [Page#] / [TotalPages#] ligne [Line#]" << "Page 2 / 7 ligne 1";
        QTest::newRow("date et heure") << "[Date] à [Time]" << "15/12/2026 à 14:05";
        QTest::newRow("crochets doublés") << "[[x]] [Titre]" << "[x] Production";
        QTest::newRow("champ inconnu") << "[Rapport.\"pilles\"]"
                                       << "Cellule « Cellule1 » (bande « Donnees ») : champ inconnu « Rapport.\"pilles\" »";
        QTest::newRow("crochet ouvert") << "Total [Rapport.\"piles\"" << "Cellule « Cellule1 » (bande « Donnees ») : crochet « [ » non fermé dans « [Rapport.\"piles\" »";
        QTest::newRow("crochet fermant seul") << "a ] b" << "Cellule « Cellule1 » (bande « Donnees ») : crochet « ] » sans « [ » (écrire « ]] » pour un crochet)";
        QTest::newRow("fonction inconnue") << "[TOTAL(<Rapport.\"piles\">)]" << "Cellule « Cellule1 » (bande « Donnees ») : fonction inconnue « TOTAL » (SUM, AVG, MIN, MAX, COUNT)";
        QTest::newRow("autre jeu") << "[Stock.\"piles\"]" << "Cellule « Cellule1 » (bande « Donnees ») : jeu de données inconnu « Stock » (seul « Rapport » existe)";
        QTest::newRow("bande inconnue") << "[SUM(<Rapport.\"piles\">,MasterData1)]" << "Cellule « Cellule1 » (bande « Donnees ») : bande de données inconnue « MasterData1 » (la bande de données s'appelle « Donnees »)";
        QTest::newRow("variable inconnue") << "[Auteur]" << "Cellule « Cellule1 » (bande « Donnees ») : variable inconnue « [Auteur] » (SousTitre, Titre)";
        QTest::newRow("incompris") << "[1 + 2]" << "Cellule « Cellule1 » (bande « Donnees ») : expression incomprise « [1 + 2] »";
        QTest::newRow("vide") << "[]" << "Cellule « Cellule1 » (bande « Donnees ») : expression vide « [] »";
    }
    void expressions()
    {
        QFETCH(QString, texte);
        QFETCH(QString, resultat);
        const TJeuDonnees jeu = Jeu(3);
        TModeleEtat m;
        TBandeEtat b{TGenreBande::Donnees, QStringLiteral("Donnees"), 18, QStringLiteral("Rapport"), {}};
        TCelluleEtat c;
        c.Nom = QStringLiteral("Cellule1");
        c.Texte = texte;
        b.Cellules.append(c);
        m.Bandes.append(b);
        QString obtenu;
        try {
            const TEtatLie lie(m, jeu, {QStringLiteral("SousTitre"), QStringLiteral("Titre")});
            TContexteEtat ctx;
            ctx.Jeu = &jeu;
            ctx.Variables = {{QStringLiteral("titre"), QStringLiteral("Production")}, {QStringLiteral("soustitre"), QStringLiteral("Mars")}};
            ctx.Maintenant = QDateTime(QDate(2026, 12, 15), QTime(14, 5, 30));
            ctx.Ligne = 0;
            ctx.Page = 2;
            ctx.TotalPages = 7;
            obtenu = lie.Texte(0, 0, ctx);
        } catch (const EOrmizan &e) {
            obtenu = e.Message();
        }
        QCOMPARE(obtenu, resultat);
    }

    // A field outside the data band has no current row: refused, aggregates allowed.
    void champHorsDonnees()
    {
        const TJeuDonnees jeu = Jeu(2);
        TModeleEtat m = ModeleStandard(ColonnesEtat(SPECS));
        m.Bande(TGenreBande::Resume)->Cellules[0].Texte = QStringLiteral("[Rapport.\"piles\"]");
        QVERIFY(Refus([&] { TEtatLie(m, jeu, {QStringLiteral("Titre"), QStringLiteral("SousTitre")}); })
                    .contains(QStringLiteral("ne peut être lu que dans la bande de données")));
    }

    // Text form: written then read gives the same template; every field survives.
    void allerRetour()
    {
        TModeleEtat m = ModeleStandard(ColonnesEtat(SPECS));
        TCelluleEtat &c = m.Bande(TGenreBande::Titre)->Cellules[1];
        c.Italique = true;
        c.AlignementV = TAlignementV::Bas;
        c.Texte = QStringLiteral("تقرير الإنتاج « [SousTitre] »");
        c.AvecFond = true;
        c.Fond = 0x123456;
        m.Page.MargeBas = 12.5;
        m.DeuxPasses = false;
        const QString texte = EcrireModeleEtat(m);
        QVERIFY(texte.contains(QStringLiteral("\"format\": \"ORMIZAN-ETAT\"")));
        const TModeleEtat lu = LireModeleEtat(texte);
        QVERIFY(lu == m);
        QCOMPARE(EcrireModeleEtat(lu), texte);
        // A portrait page keeps its size; bands written out of order come back in order.
        TModeleEtat portrait = m;
        portrait.Page = TPageEtat{210, 297, false, 10, 10, 10, 10};
        std::reverse(portrait.Bandes.begin(), portrait.Bandes.end());
        const TModeleEtat lu2 = LireModeleEtat(EcrireModeleEtat(portrait));
        QCOMPARE(lu2.Page.LargeurMm, 210.0);
        QVERIFY(!lu2.Page.Paysage);
        QCOMPARE(lu2.Bandes.first().Genre, TGenreBande::Titre);
    }

    // The page and the bands survive the text form: another paper, orientation and
    // margins, bands removed and added back in their place.
    void pageEtBandesAllerRetour()
    {
        TModeleEtat m = ModeleStandard(ColonnesEtat(SPECS));
        ChangerOrientation(m.Page, false);
        ChangerPapier(m.Page, Papiers().at(IndicePapier(TPageEtat{279.4, 215.9, true})));
        m.Page.MargeGauche = 25.5;
        m.Page.MargeHaut = 0;
        m.Page.MargeDroite = MARGE_MAX;
        m.Page.MargeBas = 12;
        m.Bandes.removeAt(3); // summary
        m.Bandes.removeAt(0); // title
        const TModeleEtat lu = LireModeleEtat(EcrireModeleEtat(m));
        QCOMPARE(lu, m);
        QCOMPARE(Papiers().at(IndicePapier(lu.Page)).Nom, QStringLiteral("Lettre US"));
        QCOMPARE(lu.Page.LargeurMm, 215.9);
        QVERIFY(!lu.Page.Paysage);
        QVERIFY(!lu.Bande(TGenreBande::Titre) && !lu.Bande(TGenreBande::Resume));

        // Added back: each kind in its place, empty, named and sized as in the standard
        // template; a kind already there is not added twice.
        TModeleEtat remis = lu;
        QCOMPARE(remis.AjouterBande(TGenreBande::Resume), 2);
        QCOMPARE(remis.AjouterBande(TGenreBande::Titre), 0);
        QCOMPARE(remis.AjouterBande(TGenreBande::Donnees), 2);
        QCOMPARE(remis.Bandes.size(), 5);
        const TModeleEtat standard = ModeleStandard(ColonnesEtat(SPECS));
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(remis.Bandes.at(i).Genre, standard.Bandes.at(i).Genre);
            QCOMPARE(remis.Bandes.at(i).Nom, standard.Bandes.at(i).Nom);
            QCOMPARE(remis.Bandes.at(i).Hauteur, standard.Bandes.at(i).Hauteur);
        }
        QVERIFY(remis.Bande(TGenreBande::Titre)->Cellules.isEmpty());
        QCOMPARE(LireModeleEtat(EcrireModeleEtat(remis)), remis);
        // Without a title or a summary the rows start under the header and end the page.
        const QVector<TPageImprimee> pages = PaginerEtat(lu, 2, lu.HauteurUtile());
        QCOMPARE(pages.size(), 1);
        QStringList genres;
        for (const TPlacementBande &p : pages.first().Bandes)
            genres << MotBande(lu.Bandes.at(p.Bande).Genre);
        QCOMPARE(genres.join(' '), QStringLiteral("entete_page donnees donnees pied_page"));
    }

    // A template written before the page could be set in the designer: what it leaves
    // out is today's page (portrait unless it says otherwise, 8 mm margins).
    void ancienModele()
    {
        const QString ancien = QStringLiteral(
            "{\"format\": \"ORMIZAN-ETAT\", \"version\": 1,\n"
            " \"page\": {\"largeur\": 210, \"hauteur\": 297, \"orientation\": \"paysage\"},\n"
            " \"bandes\": [{\"genre\": \"donnees\", \"nom\": \"Donnees\", \"hauteur\": 18, \"cellules\": [\n"
            "  {\"nom\": \"Cellule1\", \"x\": 0, \"y\": 0, \"largeur\": 100, \"hauteur\": 18,"
            " \"texte\": \"[Rapport.\\\"piles\\\"]\"}]}]}");
        const TModeleEtat m = LireModeleEtat(ancien);
        QCOMPARE(m.Page, TPageEtat{});
        QCOMPARE(Papiers().at(IndicePapier(m.Page)).Nom, QStringLiteral("A4"));
        QCOMPARE(m.Bandes.size(), 1);
        QCOMPARE(m.Bandes.first().Jeu, QStringLiteral("Rapport"));
        QString portrait = ancien;
        portrait.remove(QStringLiteral(", \"orientation\": \"paysage\""));
        QVERIFY(!LireModeleEtat(portrait).Page.Paysage);
        QCOMPARE(LireModeleEtat(portrait).Page.HauteurMm, 297.0);
        // still refused: a template without its page
        QString sansPage = ancien;
        sansPage.remove(QStringLiteral("\"page\": {\"largeur\": 210, \"hauteur\": 297, \"orientation\": \"paysage\"},"));
        QVERIFY(Refus([&] { LireModeleEtat(sansPage); }).contains(QStringLiteral("« page » manque")));
    }

    // Papers: found in either orientation, changed without losing the orientation.
    void papiers()
    {
        QStringList noms;
        for (const TPapier &p : Papiers())
            noms << p.Nom;
        QCOMPARE(noms.join(','), QStringLiteral("A4,A3,A5,Lettre US,Légal US"));
        QCOMPARE(Papiers().at(1).Libelle(), QStringLiteral("A3 (297 × 420 mm)"));
        QCOMPARE(Papiers().at(3).Libelle(), QStringLiteral("Lettre US (215,9 × 279,4 mm)"));
        TPageEtat p; // A4 landscape
        ChangerPapier(p, Papiers().at(1));
        QCOMPARE(p.LargeurMm, 420.0);
        QCOMPARE(p.HauteurMm, 297.0);
        ChangerOrientation(p, false);
        ChangerOrientation(p, false); // twice: still portrait
        QCOMPARE(p.LargeurMm, 297.0);
        QCOMPARE(p.HauteurMm, 420.0);
        QCOMPARE(IndicePapier(p), 1);
        QCOMPARE(IndicePapier(TPageEtat{250, 300, false}), -1);
        QCOMPARE(IndicePapier(TPageEtat{210.3, 296.8, false}), 0);
    }

    // A page outside the limits is refused by the reader, with the problem named.
    void refusPage_data()
    {
        QTest::addColumn<TPageEtat>("page");
        QTest::addColumn<QString>("message");
        const QString marges = QStringLiteral("page : « marges » doit donner quatre nombres entre 0 et 100");
        QTest::newRow("marge négative") << TPageEtat{297, 210, true, -1, 8, 8, 8} << marges;
        QTest::newRow("marge au-delà") << TPageEtat{297, 210, true, 8, 8, 8, MARGE_MAX + 0.5} << marges;
        QTest::newRow("plus de place") << TPageEtat{210, 148, true, 100, 8, 100, 8}
                                       << "page : les marges ne laissent pas de place pour imprimer";
        QTest::newRow("plus de hauteur") << TPageEtat{148, 210, false, 8, 100, 8, 100}
                                         << "page : les marges ne laissent pas de place pour imprimer";
        QTest::newRow("papier trop petit") << TPageEtat{COTE_PAPIER_MIN - 1, 210, false, 0, 0, 0, 0}
                                           << "page : « largeur » doit être un nombre entre 50 et 2000";
        QTest::newRow("papier trop grand") << TPageEtat{297, COTE_PAPIER_MAX + 1, false, 0, 0, 0, 0}
                                           << "page : « hauteur » doit être un nombre entre 50 et 2000";
    }
    void refusPage()
    {
        QFETCH(TPageEtat, page);
        QFETCH(QString, message);
        TModeleEtat m = ModeleStandard(ColonnesEtat(SPECS));
        m.Page = page;
        const QString obtenu = Refus([&] { LireModeleEtat(EcrireModeleEtat(m)); });
        QVERIFY2(obtenu.contains(message), qPrintable(obtenu));
        // the limits themselves are accepted
        m.Page = TPageEtat{297, 210, true, 0, MARGE_MAX, 0, 0};
        QCOMPARE(LireModeleEtat(EcrireModeleEtat(m)).Page, m.Page);
    }

    // Malformed texts are refused with the problem named, never read by half.
    void refus_data()
    {
        QTest::addColumn<QString>("remplacer");
        QTest::addColumn<QString>("par");
        QTest::addColumn<QString>("message");
        QTest::newRow("tronqué") << "TRONQUER" << "" << "le texte est tronqué";
        QTest::newRow("vide") << "VIDER" << "" << "le texte du modèle est vide";
        QTest::newRow("bande inconnue") << "\"genre\": \"resume\"" << "\"genre\": \"groupe\""
                                        << "bande « Resume » : genre de bande inconnu « groupe »";
        QTest::newRow("clé inconnue") << "\"gras\": true" << "\"graisse\": true" << "clé inconnue « graisse »";
        QTest::newRow("couleur") << "\"couleur\": \"#B4472E\"" << "\"couleur\": \"rouge\""
                                 << "cellule « Cellule1 » : couleur « rouge » invalide";
        QTest::newRow("alignement") << "\"alignement\": \"droite\"" << "\"alignement\": \"justifié\""
                                    << "valeur « justifié » inconnue pour « alignement »";
        QTest::newRow("format") << "\"format\": \"N0\"" << "\"format\": \"X9\"" << "valeur « X9 » inconnue pour « format »";
        QTest::newRow("autre document") << "ORMIZAN-ETAT" << "FASTREPORT" << "n'est pas un modèle d'état de QUELTA ORMIZAN";
        QTest::newRow("jeu") << "\"jeu\": \"Rapport\"" << "\"jeu\": \"Stocks\"" << "jeu de données inconnu « Stocks »";
        QTest::newRow("largeur nulle") << "\"largeur\": 1062" << "\"largeur\": 0" << "« largeur » doit être un nombre";
        QTest::newRow("nom en double") << "\"nom\": \"Cellule2\"" << "\"nom\": \"Cellule1\"" << "cellule « Cellule1 » : nom déjà utilisé";
        QTest::newRow("bande en double") << "\"genre\": \"resume\"" << "\"genre\": \"donnees\"" << "une seule bande « donnees » par modèle";
        QTest::newRow("texte manquant") << "\"texte\": \"[Titre]\"," << "" << "cellule « Cellule1 » : « texte » manque";
    }
    void refus()
    {
        QFETCH(QString, remplacer);
        QFETCH(QString, par);
        QFETCH(QString, message);
        QString texte = EcrireModeleEtat(ModeleStandard(ColonnesEtat(SPECS)));
        if (remplacer == QLatin1String("TRONQUER"))
            texte = texte.left(texte.size() * 2 / 3);
        else if (remplacer == QLatin1String("VIDER"))
            texte = QStringLiteral("  \n");
        else {
            // the first occurrence only (the key order of the text form is fixed)
            const int i = int(texte.indexOf(remplacer));
            QVERIFY2(i >= 0, qPrintable(remplacer));
            texte.replace(i, remplacer.size(), par);
        }
        const QString obtenu = Refus([&] { LireModeleEtat(texte); });
        QVERIFY2(obtenu.contains(message), qPrintable(obtenu));
    }

    // Pagination of 5 000 rows: every row once and in order, header and footer on every
    // page, nothing below the footer, the summary last, the page count known.
    void pagination()
    {
        const TModeleEtat m = ModeleStandard(ColonnesEtat(SPECS));
        const double H = m.HauteurUtile(); // 194 mm
        const QVector<TPageImprimee> pages = PaginerEtat(m, 5000, H);
        // first page: 58 + 40 then rows of 18 above the 22 of the footer
        const int premiere = int((H - 22 - 58 - 40) / 18), suivantes = int((H - 22 - 40) / 18);
        const int attendu = 1 + int(std::ceil((5000.0 - premiere) / suivantes));
        QCOMPARE(pages.size(), attendu);
        int ligne = 0;
        for (int n = 0; n < pages.size(); ++n) {
            const QVector<TPlacementBande> &b = pages.at(n).Bandes;
            int k = 0;
            if (n == 0)
                QCOMPARE(m.Bandes.at(b.at(k++).Bande).Genre, TGenreBande::Titre);
            QCOMPARE(m.Bandes.at(b.at(k).Bande).Genre, TGenreBande::EntetePage);
            QCOMPARE(b.at(k).Y, n == 0 ? 58.0 : 0.0);
            ++k;
            QCOMPARE(m.Bandes.at(b.last().Bande).Genre, TGenreBande::PiedPage);
            QCOMPARE(b.last().Y, H - 22);
            for (; k < b.size() - 1; ++k) {
                const TBandeEtat &bande = m.Bandes.at(b.at(k).Bande);
                QVERIFY(b.at(k).Y + bande.Hauteur <= H - 22 + 1e-9);
                if (bande.Genre == TGenreBande::Donnees)
                    QCOMPARE(b.at(k).Ligne, ligne++);
                else
                    QVERIFY(bande.Genre == TGenreBande::Resume && n == pages.size() - 1 && k == b.size() - 2);
            }
        }
        QCOMPARE(ligne, 5000);
        // No row: title, header, summary, footer on one page. A band taller than the
        // page does not loop: it is printed alone.
        QCOMPARE(PaginerEtat(m, 0, H).size(), 1);
        TModeleEtat geant = m;
        geant.Bande(TGenreBande::Donnees)->Hauteur = 5000;
        QCOMPARE(PaginerEtat(geant, 3, H).size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestModeleEtat)
#include "test_modele_etat.moc"
