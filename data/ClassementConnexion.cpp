#include "data/ClassementConnexion.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStringList>

#include <libpq-fe.h>
#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace {

// SQLSTATEs meaning that the server is not (or no longer) there to serve us.
bool EtatInjoignable(const QString &etat)
{
    return etat.startsWith(QLatin1String("08")) || etat == QLatin1String("57P01") || etat == QLatin1String("57P02")
           || etat == QLatin1String("57P03") || etat == QLatin1String("53300");
}

} // namespace

TEchecConnexion ClasserEchecConnexion(const QString &messageVerbeux, bool motDePasseManquant, bool delaiEcoule)
{
    // libpq's verbose form: "<severity>:  <SQLSTATE>: <message>" then detail lines and a
    // last line giving the server's source location ("<label>:  function, file.c:line").
    static const QRegularExpression code(QStringLiteral("\\s\\s([0-9A-Z]{5}):\\s"));
    static const QRegularExpression emplacement(QStringLiteral("^\\S[^\\n]*\\s[A-Za-z_0-9]+,\\s+[A-Za-z_0-9]+\\.c\\s?:\\s?\\d+$"));
    TEchecConnexion e;
    QString message = messageVerbeux;
    const QRegularExpressionMatch m = code.match(message);
    if (m.hasMatch()) {
        e.EtatSql = m.captured(1);
        message.remove(m.capturedStart(1), m.capturedLength(1) + 2);
    }
    QStringList lignes = message.split(QLatin1Char('\n'));
    lignes.removeIf([](const QString &l) { return emplacement.match(l.trimmed()).hasMatch() || l.trimmed().isEmpty(); });
    e.Message = lignes.join(QLatin1Char('\n')).trimmed();

    if (e.EtatSql.isEmpty())
        e.EtatSql = motDePasseManquant ? QStringLiteral("28P01") : QStringLiteral("08001");
    if (delaiEcoule && !m.hasMatch())
        e.EtatSql = QStringLiteral("08001");
    e.Nature = EtatInjoignable(e.EtatSql) ? EBaseDonnees::ServeurParti : EBaseDonnees::Serveur;
    return e;
}

PGconn *ConnecterPg(const char *const *cles, const char *const *valeurs, int delaiSecondes, bool *pendantTls)
{
    PGconn *c = PQconnectStartParams(cles, valeurs, 0);
    bool delaiEcoule = false;
    ConnStatusType etape = CONNECTION_STARTED;
    if (c && PQstatus(c) != CONNECTION_BAD) {
        // Verbose messages carry the SQLSTATE that the server sent with its refusal.
        PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
        const QDeadlineTimer fin(qint64(qMax(1, delaiSecondes)) * 1000);
        PostgresPollingStatusType st = PGRES_POLLING_WRITING;
        while (st != PGRES_POLLING_OK && st != PGRES_POLLING_FAILED) {
#ifdef Q_OS_UNIX
            const qint64 reste = fin.remainingTime();
            if (reste <= 0) {
                delaiEcoule = true;
                break;
            }
            pollfd p{PQsocket(c), short(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
            const int n = ::poll(&p, 1, int(qMin<qint64>(reste, 1000)));
            if (n == 0)
                continue;
#else
            if (fin.hasExpired()) {
                delaiEcoule = true;
                break;
            }
#endif
            etape = PQstatus(c);
            st = PQconnectPoll(c);
        }
        if (st == PGRES_POLLING_OK) {
            PQsetErrorVerbosity(c, PQERRORS_DEFAULT);
            return c;
        }
    }
    if (pendantTls)
        *pendantTls = !delaiEcoule && etape == CONNECTION_SSL_STARTUP;
    QString message = c ? QString::fromUtf8(PQerrorMessage(c)) : QString();
    if (delaiEcoule && message.trimmed().isEmpty())
        message = QStringLiteral("Le serveur n'a pas répondu dans les %1 s.").arg(delaiSecondes);
    const TEchecConnexion e = ClasserEchecConnexion(message, c && PQconnectionNeedsPassword(c), delaiEcoule);
    if (c)
        PQfinish(c);
    throw EBaseDonnees(e.EtatSql, e.Message, e.Message, e.Nature);
}
