#include "web/PagesWeb.h"

namespace {
QString Echapper(QString t)
{
    return t.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// Captions of the dashboard page, in French as the program writes them.
const char *const TEXTES[] = {
    "Tableau de bord", "Du", "au", "Poste", "Équipe", "Produit", "Tous", "Toutes", "Matin", "Après-midi", "Nuit",
    "Langue", "Déconnexion",
    "Production fabriquée (briques)", "Production défournée (briques)", "Palettes dépilées",
    "Palettes chargées sur camion", "Stock conforme (palettes)", "Stock 2e choix", "Attente recyclage",
    "Cumul des casses", "Casse moulage / séchoir", "Alertes stock", "Dossiers à valider",
    "dont validé par la Direction : ", "dont validé : ", "transférées : ", " chargement(s)",
    "stock actuel (théorique ou dernier inventaire)", "palettes", "palettes déclarées", "moulage  /  sortie séchoir",
    "écarts d'inventaire", "transmis par les chefs de poste", "période : ", " dossiers validés",
    "Évolution des casses", "Par jour", "Par mois", "Derniers dossiers", "Aucun dossier sur la période.",
    "Aucune alerte sur la période.", "Date", "Statut", "Catégorie", "Écart", "Message",
    "Mise à jour en direct", "Connexion au serveur perdue : nouvelle tentative...", "Session expirée : reconnectez-vous.",
};
} // namespace

QString LangueWeb(const QString &demande)
{
    const QString l = demande.trimmed().toUpper();
    return l == QLatin1String("AR") || l == QLatin1String("FA") ? l : QStringLiteral("FR");
}

QJsonObject TextesTableau(const QString &langue)
{
    return DansLangue(langue, [] {
        QJsonObject o;
        for (const char *t : TEXTES)
            o.insert(QString::fromUtf8(t), Traduire(QString::fromUtf8(t)));
        o.insert(QStringLiteral(" t"), LangueCourante() == QLatin1String("AR") ? QStringLiteral(" طن") : QStringLiteral(" t"));
        return o;
    });
}

QByteArray PageConnexion(const QString &langue, const QString &message)
{
    return DansLangue(langue, [&] {
        const QString t = QStringLiteral("QUELTA ORMIZAN - ") + Traduire(QStringLiteral("Tableau de bord"));
        QString h = QStringLiteral("<!DOCTYPE html><html lang=\"%1\" dir=\"%2\"><head><meta charset=\"utf-8\">"
                                   "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                                   "<title>%3</title><link rel=\"stylesheet\" href=\"/style.css\"></head>"
                                   "<body class=\"page-connexion\"><main class=\"connexion\"><h1>%3</h1>")
                        .arg(langue == QLatin1String("AR") ? QStringLiteral("ar") : QStringLiteral("fr"),
                             langue == QLatin1String("AR") ? QStringLiteral("rtl") : QStringLiteral("ltr"), Echapper(t));
        if (!message.isEmpty())
            h += QStringLiteral("<p class=\"erreur\" id=\"erreur\" role=\"alert\">%1</p>").arg(Echapper(message));
        h += QStringLiteral("<form method=\"post\" action=\"/connexion?langue=%1\">"
                            "<label for=\"login\">%2</label>"
                            "<input id=\"login\" name=\"login\" autocomplete=\"username\" required autofocus>"
                            "<label for=\"motdepasse\">%3</label>"
                            "<input id=\"motdepasse\" name=\"motdepasse\" type=\"password\" autocomplete=\"current-password\" required>"
                            "<button type=\"submit\" id=\"entrer\">%4</button></form>")
                 .arg(langue, Echapper(Traduire(QStringLiteral("Identifiant"))), Echapper(Traduire(QStringLiteral("Mot de passe"))),
                      Echapper(Traduire(QStringLiteral("Se connecter"))));
        h += QStringLiteral("<nav class=\"langues\"><a href=\"/connexion?langue=FR\">Français</a>"
                            "<a href=\"/connexion?langue=AR\">العربية</a>"
                            "<a href=\"/connexion?langue=FA\">Français / العربية</a></nav></main></body></html>");
        return h.toUtf8();
    });
}
