#include "ui/Dialogue.h"
#include "ui/Apparence.h"
#include "ui/Controles.h"
#include "ui/EditeursChamps.h"
#include "ui/LongueurChamp.h"
#include "ui/Messages.h"
#include "ui/TraductionFormes.h"
#include "base/U_Langue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>

TChamp Champ(const QString &libelle, TGenreChamp genre, const QVariant &valeur, bool obligatoire)
{
    TChamp c;
    c.Libelle = Traduire(libelle);
    c.Genre = genre;
    c.Valeur = valeur;
    c.Obligatoire = obligatoire;
    c.Min = 0;
    c.Max = 999999999;
    return c;
}

TChamp Limite(TChamp champ, int longueur)
{
    champ.Longueur = longueur;
    return champ;
}

TChamp ChampListe(const QString &libelle, const QStringList &libelles, const QVariantList &valeurs,
                  const QVariant &valeur)
{
    TChamp c = Champ(libelle, gcListe, valeur, true);
    for (const QString &l : libelles)
        c.Liste.append(Traduire(l));
    c.Valeurs = valeurs;
    return c;
}

namespace {
QString TexteLibelle(const TChamp &c)
{
    return c.Obligatoire && !c.LectureSeule ? c.Libelle + QStringLiteral(" *") : c.Libelle;
}

QVariant TexteOuNull(const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); }
} // namespace

TDialogueForm::TDialogueForm(const QString &titre, const QVector<TChamp> &champs, const QString &explication,
                             int largeur, QWidget *parent)
    : QDialog(parent), Champs(champs)
{
    setWindowTitle(Traduire(titre));
    setProperty("formeOrmizan", true);
    AppliquerAspectForme(this);

    const QFontMetrics fm(font());
    FLargeurLibelles = 190;
    for (const TChamp &c : Champs)
        FLargeurLibelles = qMax(FLargeurLibelles, fm.horizontalAdvance(TexteLibelle(c)) + 40);
    const int L = FLargeurLibelles;
    const int l = qMax(largeur, L + 216);

    int y = 16;
    if (!explication.isEmpty()) {
        auto *e = new QLabel(Traduire(explication), this);
        e->setTextFormat(Qt::PlainText);
        e->setWordWrap(true);
        QPalette p = e->palette();
        p.setColor(QPalette::WindowText, CouleurGrise());
        e->setPalette(p);
        e->setGeometry(16, y, l - 32, e->heightForWidth(l - 32));
        y += e->height() + 12;
    }
    for (int i = 0; i < Champs.size(); ++i) {
        auto *etiquette = new QLabel(TexteLibelle(Champs.at(i)), this);
        etiquette->setTextFormat(Qt::PlainText);
        etiquette->adjustSize();
        etiquette->move(16, y + 4);
        CreerEditeur(i, L, y, l - L - 16);
        QWidget *e = Editeurs.at(i);
        etiquette->setBuddy(e);
        y += qMax(e->height(), 26) + 10;
    }

    QWidget *bas = Panneau(this, TAlignement::Bas, Qt::white, 54);
    QPushButton *annuler = Bouton(bas, QStringLiteral("Annuler"), 120, [this] { reject(); }, QStringLiteral("annuler"));
    annuler->move(l - 136, 11);
    QPushButton *valider = Bouton(bas, QStringLiteral("Valider"), 120, [this] { Valider(); }, QStringLiteral("valider"));
    valider->move(l - 264, 11);
    valider->setDefault(true);
    DefinirBoutonDefaut(valider);

    setFixedSize(l, y + 54 + 10);
    layout()->activate();
    AppliquerTraductionForme(this);
}

void TDialogueForm::CreerEditeur(int i, int gauche, int haut, int largeur)
{
    const TChamp &c = Champs.at(i);
    const bool valeur = !c.Valeur.isNull() && c.Valeur.isValid();
    QWidget *e = nullptr;
    int hauteur = 0;
    switch (c.Genre) {
    case gcTexte:
    case gcMotDePasse: {
        auto *t = new QLineEdit(this);
        if (c.Genre == gcMotDePasse)
            t->setEchoMode(QLineEdit::Password);
        LimiterLongueur(t, c.Longueur);
        if (valeur)
            t->setText(c.Valeur.toString());
        e = t;
        break;
    }
    case gcEntier:
    case gcDecimal: {
        auto *n = new TEditeurNombre(c.Genre == gcDecimal, c.Min, c.Max, this);
        if (valeur)
            n->DefinirValeur(c.Valeur);
        e = n;
        break;
    }
    case gcDate: {
        auto *d = new TEditeurDate(this);
        d->DefinirValeur(c.Valeur);
        e = d;
        break;
    }
    case gcHeure: {
        auto *h = new TEditeurHeure(this);
        h->DefinirValeur(c.Valeur);
        e = h;
        break;
    }
    case gcCase: {
        auto *k = new QCheckBox(this);
        k->setChecked(valeur && c.Valeur.toBool());
        e = k;
        break;
    }
    case gcMemo: {
        auto *m = new QPlainTextEdit(this);
        if (valeur)
            m->setPlainText(c.Valeur.toString());
        LimiterLongueur(m, c.Longueur);
        e = m;
        hauteur = 90;
        break;
    }
    case gcListe: {
        auto *l = new QComboBox(this);
        l->addItems(c.Liste);
        int index = -1;
        if (valeur) {
            if (c.Valeurs.isEmpty()) {
                bool ok = false;
                const int k = c.Valeur.toInt(&ok);
                if (ok && k >= 0 && k < c.Liste.size())
                    index = k;
            } else {
                const QString cherche = c.Valeur.toString();
                for (int k = 0; k < c.Valeurs.size() && index < 0; ++k)
                    if (c.Valeurs.at(k).toString() == cherche && k < c.Liste.size())
                        index = k;
            }
        }
        l->setCurrentIndex(index);
        e = l;
        break;
    }
    }
    if (hauteur == 0)
        hauteur = qMax(e->sizeHint().height(), 26);
    e->setGeometry(gauche, haut, largeur, hauteur);
    e->setEnabled(!c.LectureSeule);
    Editeurs.append(e);
}

QVariant TDialogueForm::LireValeur(int i) const
{
    QWidget *e = Editeurs.at(i);
    switch (Champs.at(i).Genre) {
    case gcTexte: return TexteOuNull(static_cast<QLineEdit *>(e)->text().trimmed());
    case gcMotDePasse: {
        // A password is kept as typed; only spaces count as empty.
        const QString t = static_cast<QLineEdit *>(e)->text();
        return t.trimmed().isEmpty() ? QVariant() : QVariant(t);
    }
    case gcEntier:
    case gcDecimal: return static_cast<TEditeurNombre *>(e)->Valeur();
    case gcDate: return static_cast<TEditeurDate *>(e)->Valeur();
    case gcHeure: return static_cast<TEditeurHeure *>(e)->Valeur();
    case gcCase: return static_cast<QCheckBox *>(e)->isChecked();
    case gcMemo: return TexteOuNull(static_cast<QPlainTextEdit *>(e)->toPlainText().trimmed());
    case gcListe: {
        const int k = static_cast<QComboBox *>(e)->currentIndex();
        if (k < 0)
            return QVariant();
        const QVariantList &v = Champs.at(i).Valeurs;
        return k < v.size() ? v.at(k) : QVariant(k);
    }
    }
    return QVariant();
}

void TDialogueForm::Valider()
{
    for (int i = 0; i < Champs.size(); ++i) {
        const TChamp &c = Champs.at(i);
        if (!c.Obligatoire || c.LectureSeule)
            continue;
        if (LireValeur(i).isNull()) {
            // Composed in French and translated once: a label already in Arabic would stop the
            // translation of the sentence around it.
            Attention(QStringLiteral("Le champ « ") + SourceFrancaise(c.Libelle) + QStringLiteral(" » est obligatoire."));
            Editeurs.at(i)->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // A number outside its field's range is refused, never brought into it.
    for (int i = 0; i < Champs.size(); ++i) {
        const TChamp &c = Champs.at(i);
        auto *n = qobject_cast<TEditeurNombre *>(Editeurs.at(i));
        if (c.LectureSeule || !n || n->DansLimites())
            continue;
        Attention(MessageHorsLimites(SourceFrancaise(c.Libelle), c.Min, c.Max));
        n->setFocus(Qt::OtherFocusReason);
        n->selectAll();
        return;
    }
    for (int i = 0; i < Champs.size(); ++i)
        Champs[i].Valeur = LireValeur(i);
    accept();
}

bool Dialogue(const QString &titre, QVector<TChamp> &champs, const QString &explication, int largeur)
{
    if (ModeAutoTest()) {
        CapturerMessage(QStringLiteral("DIALOGUE ") + titre);
        return true;
    }
    TDialogueForm f(titre, champs, explication, largeur, QApplication::activeWindow());
    if (f.exec() != QDialog::Accepted)
        return false;
    champs = f.Champs;
    return true;
}
