// The dashboard page: filters, the eleven tiles, the breakage evolution, the latest files
// and the stock alerts, read from this server only and reloaded when the server says that
// production or stock data changed.
'use strict';

const TUILES = [
  { titre: 'Production fabriquée (briques)', couleur: 'b4472e', large: true },
  { titre: 'Production défournée (briques)', couleur: 'e67d15', large: true },
  { titre: 'Palettes dépilées', couleur: '1f6fb2', large: true },
  { titre: 'Palettes chargées sur camion', couleur: '2e8b47', large: true },
  { titre: 'Stock conforme (palettes)', couleur: '364250', large: true },
  { titre: 'Stock 2e choix', couleur: '707070', large: false },
  { titre: 'Attente recyclage', couleur: '707070', large: false },
  { titre: 'Cumul des casses', couleur: '707070', large: false },
  { titre: 'Casse moulage / séchoir', couleur: '364250', large: true },
  { titre: 'Alertes stock', couleur: '2e8b47', large: false },
  { titre: 'Dossiers à valider', couleur: '1f6fb2', large: true },
];

let textes = {};
let langue = 'FR';
let produits = [];
let generation = 0;

const $ = (id) => document.getElementById(id);
const t = (texte) => (textes[texte] !== undefined ? textes[texte] : texte);

// A figure as the program shows it ("12 480", "-" for none), kept left to right inside
// Arabic text (Unicode isolates).
function nombre(v, decimales = 0) {
  if (v === null || v === undefined) return '-';
  const texte = new Intl.NumberFormat('fr-FR', { minimumFractionDigits: decimales, maximumFractionDigits: decimales }).format(v);
  return '\u2066' + texte + '\u2069';
}

async function lire(chemin, type = 'json') {
  const r = await fetch(chemin, { credentials: 'same-origin', cache: 'no-store' });
  if (r.status === 401 || r.status === 403) {
    window.location.href = '/connexion?langue=' + langue;
    throw new Error('session');
  }
  if (!r.ok) {
    let message = r.statusText;
    try { message = (await r.json()).erreur || message; } catch (e) { /* not JSON */ }
    throw new Error(message);
  }
  return type === 'json' ? r.json() : r.text();
}

function filtre() {
  const p = new URLSearchParams();
  p.set('du', $('du').value);
  p.set('au', $('au').value);
  for (const champ of ['poste', 'equipe', 'produit']) if ($(champ).value) p.set(champ, $(champ).value);
  p.set('langue', langue);
  return p.toString();
}

function construireTuiles() {
  const zone = $('tuiles');
  zone.textContent = '';
  TUILES.forEach((d, i) => {
    const k = document.createElement('div');
    k.id = 'K' + (i + 1);
    k.className = 'tuile c-' + d.couleur + (d.large ? ' large' : '');
    const titre = document.createElement('div');
    titre.className = 'titre';
    titre.dataset.t = d.titre;
    titre.textContent = t(d.titre);
    const valeur = document.createElement('div');
    valeur.className = 'valeur';
    valeur.textContent = '…';
    k.append(titre, valeur);
    for (let l = 1; l <= 3; ++l) {
      const ligne = document.createElement('div');
      ligne.className = 'ligne';
      k.append(ligne);
    }
    zone.append(k);
  });
}

function tuile(n, valeur, lignes, nombreBrut) {
  const k = $('K' + n);
  const v = k.querySelector('.valeur');
  v.textContent = valeur;
  if (nombreBrut !== undefined) v.dataset.nombre = nombreBrut === null ? '' : String(nombreBrut);
  const zones = k.querySelectorAll('.ligne');
  zones.forEach((z, i) => {
    z.textContent = '';
    const contenu = lignes[i];
    if (Array.isArray(contenu)) {
      for (const morceau of contenu) {
        const s = document.createElement('span');
        s.textContent = morceau;
        z.append(s);
      }
    } else if (contenu) z.textContent = contenu;
  });
}

function parProduit(codes, valeurs, separateur = ' : ') {
  return codes.map((c, i) => c + separateur + nombre(valeurs[i]));
}

function montrerTuiles(r) {
  const k = r.tuiles;
  const p = r.produits;
  tuile(1, nombre(k.fab), [['L1 : ' + nombre(k.fab_l1), 'L2 : ' + nombre(k.fab_l2)], parProduit(p, k.fab_p),
    t('dont validé par la Direction : ') + nombre(k.fab_v)], k.fab);
  tuile(2, nombre(k.def), [['F1 : ' + nombre(k.def_f1), 'F2 : ' + nombre(k.def_f2)], parProduit(p, k.def_p),
    [nombre(k.def_t, 3) + t(' t'), t('dont validé : ') + nombre(k.def_v)]], k.def);
  tuile(3, nombre(k.dep), [['D1 : ' + nombre(k.dep_d1), 'D2 : ' + nombre(k.dep_d2)], parProduit(p, k.dep_p),
    [t('transférées : ') + nombre(k.dep_tr), t('dont validé : ') + nombre(k.dep_v)]], k.dep);
  tuile(4, nombre(k.exp), [parProduit(p, k.exp_p), nombre(k.chargements) + t(' chargement(s)')], k.exp);
  tuile(5, nombre(k.stock_conforme), [parProduit(k.stock_produits, k.stock_conforme_p),
    t('stock actuel (théorique ou dernier inventaire)')], k.stock_conforme);
  tuile(6, nombre(k.stock_2c), [parProduit(k.stock_produits, k.stock_2c_p, ' ')], k.stock_2c);
  tuile(7, nombre(k.stock_recyclage), [t('palettes')], k.stock_recyclage);
  tuile(8, nombre(k.cumul_casses), [t('palettes déclarées')], k.cumul_casses);
  tuile(9, nombre(k.cm, 2) + ' %  /  ' + nombre(k.cs, 2) + ' %', [t('moulage  /  sortie séchoir')]);
  tuile(10, nombre(k.alertes), [t("écarts d'inventaire")], k.alertes);
  $('K10').className = 'tuile c-' + (k.alertes ? 'c02a2a' : '2e8b47');
  tuile(11, nombre(k.attente), [t('transmis par les chefs de poste'),
    t('période : ') + nombre(k.nbv) + ' / ' + nombre(k.dossiers) + t(' dossiers validés')], k.attente);
}

function remplirTable(id, lignes, colonnes, vide) {
  const corps = $(id).querySelector('tbody');
  corps.textContent = '';
  if (!lignes.length) {
    const tr = document.createElement('tr');
    const td = document.createElement('td');
    td.colSpan = colonnes.length;
    td.textContent = t(vide);
    tr.append(td);
    corps.append(tr);
    return;
  }
  for (const l of lignes) {
    const tr = document.createElement('tr');
    for (const c of colonnes) {
      const td = document.createElement('td');
      if (c === 'statut_libelle') {
        const s = document.createElement('span');
        s.className = 'statut ' + l.statut;
        s.textContent = l[c];
        td.append(s);
      } else if (c === 'date_operationnelle') {
        td.textContent = l[c].split('-').reverse().join('/');
      } else td.textContent = l[c] === null ? '' : l[c];
      tr.append(td);
    }
    corps.append(tr);
  }
}

async function charger() {
  const mienne = ++generation;
  const f = filtre();
  try {
    const [tableau, dossiers, alertes] = await Promise.all([
      lire('/api/tableau?' + f), lire('/api/dossiers?' + f), lire('/api/alertes?' + f)]);
    if (mienne !== generation) return; // a later reload is on its way
    montrerTuiles(tableau);
    // Time from the start of the page's loading to its first figures (read by the measures).
    if (!document.body.dataset.premiersChiffresMs) document.body.dataset.premiersChiffresMs = String(Math.round(performance.now()));
    remplirTable('dossiers', dossiers.dossiers, ['date_operationnelle', 'poste', 'equipe', 'statut_libelle'],
      'Aucun dossier sur la période.');
    remplirTable('alertes', alertes.alertes, ['date_operationnelle', 'produit', 'categorie', 'message'],
      'Aucune alerte sur la période.');
    $('evolution').src = '/api/evolution.svg?' + f + '&periode=' + $('periode').value + '&n=' + mienne;
    $('message').textContent = '';
    document.body.dataset.chargements = String(mienne);
  } catch (e) {
    if (e.message !== 'session') $('message').textContent = e.message;
  }
}

async function choisirLangue(code) {
  langue = ['AR', 'FA'].includes(code) ? code : 'FR';
  try { localStorage.setItem('ormizan-langue', langue); } catch (e) { /* private browsing */ }
  textes = await lire('/api/textes?langue=' + langue);
  document.documentElement.lang = langue === 'AR' ? 'ar' : 'fr';
  document.documentElement.dir = langue === 'AR' ? 'rtl' : 'ltr';
  $('langue').value = langue;
  for (const e of document.querySelectorAll('[data-t]')) e.textContent = t(e.dataset.t);
  document.title = 'QUELTA ORMIZAN - ' + t('Tableau de bord');
}

function ecouter() {
  const source = new EventSource('/api/evenements');
  source.addEventListener('open', () => $('direct').classList.remove('coupe'));
  source.addEventListener('changement', () => charger());
  source.addEventListener('error', () => {
    $('direct').classList.add('coupe');
    // A refused stream is not retried by the browser: the session is over.
    if (source.readyState === EventSource.CLOSED) lire('/api/session').then(() => setTimeout(ecouter, 2000), () => {});
  });
}

async function demarrer() {
  const demandee = new URLSearchParams(window.location.search).get('langue');
  let memorisee = null;
  try { memorisee = localStorage.getItem('ormizan-langue'); } catch (e) { /* private browsing */ }
  construireTuiles();
  await choisirLangue(demandee || memorisee || 'FR');
  const session = await lire('/api/session');
  $('utilisateur').textContent = session.nom || session.login;
  produits = session.produits;
  for (const code of produits) {
    const o = document.createElement('option');
    o.value = code;
    o.textContent = code;
    $('produit').append(o);
  }
  const au = new Date(session.aujourdhui + 'T12:00:00Z');
  const du = new Date(au.getTime() - 30 * 86400000);
  $('au').value = session.aujourdhui;
  $('du').value = du.toISOString().slice(0, 10);
  for (const id of ['du', 'au', 'poste', 'equipe', 'produit', 'periode']) $(id).addEventListener('change', charger);
  $('filtres').addEventListener('submit', (e) => { e.preventDefault(); charger(); });
  $('langue').addEventListener('change', async () => { await choisirLangue($('langue').value); await charger(); });
  await charger();
  ecouter();
}

document.addEventListener('DOMContentLoaded', demarrer);
