#include "screens/aide/ChapitresGuide.h"

#include "base/U_Langue.h"

#include <QFile>
#include <QHash>

static void InitialiserRessourcesGuide() { Q_INIT_RESOURCE(guide); }

namespace {

struct TLigneTable {
    const char *cle;
    const char *titre;
    const char *images;
};

// Keys, titles and pictures of the chapters, in the guide's order.
const TLigneTable TABLE[] = {
    {"PRESENTATION", "1. Présentation  /  تقديم البرنامج", "accueil_chef"},
    {"CONNEXION", "2. Connexion  /  الدخول إلى البرنامج", "connexion"},
    {"ECRAN", "3. L'écran principal et les profils  /  الشاشة الرئيسية والأدوار",
     "accueil_chef,accueil_dir,accueil_four,accueil_admin"},
    {"PLANNING", "4. Planning des équipes  /  جدول الفرق", "planning"},
    {"DOSSIER", "5. Le dossier de production  /  ملف الإنتاج", "dossier_chef_fab1"},
    {"FABRICATION", "6. Fabrication ligne 1 / ligne 2  /  فبركة الخط 1 و2", "dossier_chef_fab1"},
    {"SECHOIR", "7. Séchoir 1 / Séchoir 2  /  المجفف 1 و2", "dossier_chef_sec1"},
    {"DEPILAGE", "8. Dépilage et palettes à recycler  /  الفك والبالات المعاد تدويرها", "dossier_chef_dep"},
    {"FOURS", "9. Sorties des fours  /  خروج الأفران", "dossier_chef_fours,dossier_four_fours"},
    {"CONTROLE", "10. Contrôle et historique  /  المراقبة والسجل", "dossier_chef_controle,dossier_chef_histo"},
    {"VALIDATION", "11. Circuit de validation  /  دورة المصادقة",
     "dossier_direction_controle,dossier_direction_valide_controle,liste_dossiers"},
    {"STOCKS", "12. Stocks et expédition  /  المخزون والإرسال", "stocks_journee,stocks_exp,stocks_2c,stocks_rec,stocks_etat"},
    {"TABLEAU", "13. Tableau de bord  /  لوحة القيادة",
     "tableau_fabrication,tableau_stocks,tableau_expeditions,tableau_evolution"},
    {"RAPPORTS", "14. Rapports d'impression  /  تقارير الطباعة", "rapports_production,rapports_stocks"},
    {"UTILISATEURS", "15. Utilisateurs et droits  /  المستعملون والصلاحيات", "utilisateurs"},
    {"REFERENCES", "16. Produits et références  /  المنتجات والمراجع", "references"},
    {"PARAMETRAGE", "17. Équipes et rotations  /  الفرق والدورات", "parametrage,parametrage_calendrier"},
    {"JOURNAL", "18. Journal d'activité  /  سجل النشاط", "journal"},
    {"SESSION", "19. Session, archive et aide  /  الجلسة والأرشيف والمساعدة", "ruban_admin_5"},
    {"PROBLEMES", "20. Problèmes courants  /  مشاكل شائعة", "dossier_chef_a_corriger_controle"},
};

// Screen texts searched in the active tab's caption, in this order.
const std::pair<const char *, const char *> ECRANS[] = {
    {"Dossier ", "DOSSIER"},
    {"Liste des dossiers", "DOSSIER"},
    {"Dossiers à contrôler", "VALIDATION"},
    {"Dossiers à valider", "VALIDATION"},
    {"Stocks", "STOCKS"},
    {"Tableau de bord", "TABLEAU"},
    {"Rapports", "RAPPORTS"},
    {"Planning", "PLANNING"},
    {"Utilisateurs", "UTILISATEURS"},
    {"Produits et références", "REFERENCES"},
    {"Équipes et rotations", "PARAMETRAGE"},
    {"Journal", "JOURNAL"},
    {"Sorties", "FOURS"},
    {"Connexion", "CONNEXION"},
};

QString LireRessource(const QString &chemin)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

QHash<QString, QString> LireTextesGuide(const QString &contenu)
{
    QHash<QString, QString> textes;
    QString cle;
    QStringList lignes;
    auto fermer = [&] {
        if (cle.isEmpty())
            return;
        while (!lignes.isEmpty() && lignes.first().trimmed().isEmpty())
            lignes.removeFirst();
        while (!lignes.isEmpty() && lignes.last().trimmed().isEmpty())
            lignes.removeLast();
        textes.insert(cle, lignes.join(QLatin1Char('\n')));
        lignes.clear();
    };
    const QStringList toutes = contenu.split(QLatin1Char('\n'));
    for (QString ligne : toutes) {
        if (ligne.endsWith(QLatin1Char('\r')))
            ligne.chop(1);
        if (ligne.startsWith(QLatin1String("=="))) {
            fermer();
            cle = ligne.mid(2).trimmed().toUpper();
            continue;
        }
        if (cle.isEmpty() || ligne.startsWith(QLatin1Char('#')))
            continue;
        lignes << ligne;
    }
    fermer();
    return textes;
}

const QVector<TChapitreGuide> &ChapitresGuide()
{
    static const QVector<TChapitreGuide> chapitres = [] {
        InitialiserRessourcesGuide();
        const QHash<QString, QString> fr = LireTextesGuide(LireRessource(QStringLiteral(":/guide/chapitres_fr.txt")));
        const QHash<QString, QString> ar = LireTextesGuide(LireRessource(QStringLiteral(":/guide/chapitres_ar.txt")));
        QVector<TChapitreGuide> v;
        for (const TLigneTable &l : TABLE) {
            const QString cle = QString::fromLatin1(l.cle);
            v.append({cle, QString::fromUtf8(l.titre), QString::fromLatin1(l.images), fr.value(cle), ar.value(cle)});
        }
        return v;
    }();
    return chapitres;
}

int IndexChapitreGuide(const QString &ACle)
{
    const QVector<TChapitreGuide> &c = ChapitresGuide();
    for (int i = 0; i < c.size(); ++i)
        if (c.at(i).Cle.compare(ACle.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

QString CleGuideEcran(const QString &legendeOnglet)
{
    if (!legendeOnglet.isEmpty()) {
        const bool francais = LangueCourante() == QLatin1String("FR");
        for (const auto &[texte, cle] : ECRANS) {
            const QString t = QString::fromUtf8(texte);
            if (legendeOnglet.contains(t, Qt::CaseInsensitive))
                return QString::fromLatin1(cle);
            // A tab named in Arabic: its caption holds the translation of the text, with
            // the same trailing space ("الملف " is a file's page, "الملفات" a list).
            if (!francais) {
                const QString tr = Traduire(t.trimmed());
                if (!tr.isEmpty() && tr != t.trimmed()
                    && legendeOnglet.contains(t.endsWith(QLatin1Char(' ')) ? tr + QLatin1Char(' ') : tr, Qt::CaseInsensitive))
                    return QString::fromLatin1(cle);
            }
        }
    }
    return QStringLiteral("PRESENTATION");
}

QString RessourceImageGuide(const QString &nom)
{
    InitialiserRessourcesGuide();
    const QString base = QStringLiteral(":/guide/GUIDE_") + nom.trimmed().toUpper();
    for (const char *ext : {".jpg", ".png"}) {
        const QString chemin = base + QLatin1String(ext);
        if (QFile::exists(chemin))
            return chemin;
    }
    return QString();
}
