#include "zephane/profiles/profile.h"

namespace zephane::profiles {

namespace {

constexpr bool strong = true;
constexpr bool weak = false;
constexpr bool yes = true;
constexpr bool no = false;

// The compiled-in profiles, in table order. Columns: key, label, dates_all, court_cities,
// summary, then the fields: code, label, keywords, strength.
const std::vector<Profile>& profile_table() {
  static const std::vector<Profile> table{
      {"avocat", "Avocat", yes, yes,
       "Toque, RG, parquet, minute, rôle, Compte CARPA, instruction, pourvoi, PV, plainte, écrou, affaire ; dates cochées, villes des juridictions.",
       {
           {"TOQUE", "Toque", "toque", strong},
           {"RG", "Numéro RG", R"(r\.?g\.?|r[ée]pertoire[ ]+g[ée]n[ée]ral)", strong},
           {"PARQUET", "Numéro de parquet", "parquet", strong},
           {"MINUTE", "Numéro de minute", "minute", weak},
           {"ROLE", "Numéro de rôle", "r[ôo]le", weak},
           {"CARPA", "Compte CARPA", "carpa", strong},
           {"INSTRUCTION", "Numéro d'instruction", "instruction", weak},
           {"POURVOI", "Numéro de pourvoi", "pourvoi", strong},
           {"PV", "Numéro de PV", R"(p\.?v\.?|proc[èe]s[- ]verbal)", weak},
           {"PLAINTE", "Numéro de plainte", "plainte", weak},
           {"ECROU", "Numéro d'écrou", "[ée]crou", strong},
           {"AFFAIRE", "Numéro d'affaire", "affaire", weak},
       }},
      {"expert_comptable", "Expert-comptable", no, no,
       "TVA intracommunautaire, compte, facture, liasse, URSSAF, Adhérent OGA, Référence unique de mandat (SEPA), chèque, pièce.",
       {
           {"TVA", "TVA intracommunautaire", "tva(?:[ ]+intracommunautaire)?", strong},
           {"COMPTE", "Numéro de compte", "compte", weak},
           {"FACTURE", "Numéro de facture", "facture", weak},
           {"LIASSE", "Numéro de liasse", "liasse", weak},
           {"URSSAF", "Numéro URSSAF", "urssaf", strong},
           {"OGA", "Adhérent OGA", "(?:adh[ée]rent[ ]+)?oga", strong},
           {"RUM", "Référence unique de mandat (SEPA)", "rum|r[ée]f[ée]rence[ ]+unique[ ]+de[ ]+mandat", strong},
           {"CHEQUE", "Numéro de chèque", "ch[èe]que", weak},
           {"PIECE", "Numéro de pièce", "pi[èe]ce", weak},
       }},
      {"notaire", "Notaire", no, no,
       "CRPCEN, acte, Référence cadastrale, répertoire, formalité, succession, prêt, copropriété.",
       {
           {"CRPCEN", "CRPCEN", "crpcen", strong},
           {"ACTE", "Numéro d'acte", "acte", weak},
           {"CADASTRE", "Référence cadastrale", "r[ée]f[ée]rence[ ]+cadastrale|cadastre|section[ ]+cadastrale|parcelle", strong},
           {"REPERTOIRE", "Numéro de répertoire", "r[ée]pertoire", weak},
           {"FORMALITE", "Numéro de formalité", "formalit[ée]", weak},
           {"SUCCESSION", "Numéro de succession", "succession", weak},
           {"PRET", "Numéro de prêt", "pr[êe]t", weak},
           {"COPRO", "Numéro de copropriété", "copropri[ée]t[ée]", weak},
       }},
      {"sante", "Médecin et santé", no, no,
       "RPPS, ADELI, FINESS, Identifiant patient (IPP), séjour, ordre, Arrêt de travail, ordonnance, Adhérent mutuelle.",
       {
           {"RPPS", "RPPS", "rpps", strong},
           {"ADELI", "ADELI", "adeli", strong},
           {"FINESS", "FINESS", "finess", strong},
           {"IPP", "Identifiant patient (IPP)", "ipp|identifiant[ ]+patient", strong},
           {"SEJOUR", "Numéro de séjour", "s[ée]jour", weak},
           {"ORDRE", "Numéro d'ordre", "ordre", weak},
           {"ARRET", "Arrêt de travail", "arr[êe]t[ ]+de[ ]+travail", weak},
           {"ORDONNANCE", "Numéro d'ordonnance", "ordonnance", weak},
           {"MUTUELLE", "Adhérent mutuelle", "(?:adh[ée]rent[ ]+)?mutuelle", weak},
       }},
      {"rh", "Ressources humaines", no, no,
       "Salarié, badge, Bulletin de paie, URSSAF, mutuelle, Titre de séjour, permis, Identifiant France Travail, candidature.",
       {
           {"SALARIE", "Numéro de salarié", "salari[ée]|employ[ée]|personnel", weak},
           {"BADGE", "Numéro de badge", "badge", weak},
           {"BULLETIN", "Bulletin de paie", "bulletin(?:[ ]+de[ ]+(?:paie|salaire))?", weak},
           {"URSSAF", "Numéro URSSAF", "urssaf", strong},
           {"MUTUELLE", "Numéro de mutuelle", "mutuelle", weak},
           {"TITRE_SEJOUR", "Titre de séjour", "titre[ ]+de[ ]+s[ée]jour", strong},
           {"PERMIS", "Numéro de permis", "permis(?:[ ]+de[ ]+conduire)?", weak},
           {"FRANCE_TRAVAIL", "Identifiant France Travail", "france[ ]+travail|p[ôo]le[ ]+emploi", strong},
           {"CANDIDATURE", "Numéro de candidature", "candidature", weak},
       }},
      {"assurance", "Assureur et courtier", no, no,
       "Sinistre, police, adhérent, devis, quittance, expertise.",
       {
           {"SINISTRE", "Numéro de sinistre", "sinistre", weak},
           {"POLICE", "Numéro de police", "police", weak},
           {"ADHERENT", "Numéro d'adhérent", "adh[ée]rent", weak},
           {"DEVIS", "Numéro de devis", "devis", weak},
           {"QUITTANCE", "Numéro de quittance", "quittance", weak},
           {"EXPERTISE", "Numéro d'expertise", "expertise", weak},
       }},
      {"formateur", "Formateur", no, no,
       "Déclaration d'activité, stagiaire, convention, session, devis, facture, Dossier CPF, attestation, certification.",
       {
           {"NDA", "Déclaration d'activité", "d[ée]claration[ ]+d['’]activit[ée]|nda", strong},
           {"STAGIAIRE", "Numéro de stagiaire", "stagiaire", weak},
           {"CONVENTION", "Numéro de convention", "convention", weak},
           {"SESSION", "Numéro de session", "session", weak},
           {"DEVIS", "Numéro de devis", "devis", weak},
           {"FACTURE", "Numéro de facture", "facture", weak},
           {"CPF", "Dossier CPF", "(?:dossier[ ]+)?cpf", strong},
           {"ATTESTATION", "Numéro d'attestation", "attestation", weak},
           {"CERTIFICATION", "Numéro de certification", "certification", weak},
       }},
      {"immobilier", "Immobilier et syndic", no, no,
       "Lot, bail, mandat, copropriété, quittance, Compteur (PDL, PCE), Parcelle / cadastre, Permis de construire, locataire.",
       {
           {"LOT", "Numéro de lot", "lot", weak},
           {"BAIL", "Numéro de bail", "bail", weak},
           {"MANDAT", "Numéro de mandat", "mandat", weak},
           {"COPRO", "Numéro de copropriété", "copropri[ée]t[ée]", weak},
           {"QUITTANCE", "Numéro de quittance", "quittance", weak},
           {"COMPTEUR", "Compteur (PDL, PCE)", "pdl|pce|compteur|point[ ]+de[ ]+livraison", strong},
           {"PARCELLE", "Parcelle / cadastre", "parcelle|cadastre|r[ée]f[ée]rence[ ]+cadastrale", strong},
           {"PC", "Permis de construire", "permis[ ]+de[ ]+construire", strong},
           {"LOCATAIRE", "Numéro de locataire", "locataire", weak},
       }},
      {"gestionnaire", "Gestionnaire", no, no,
       "Client, commande, facture, réclamation, ticket, salarié, adhérent, sinistre, Bulletin de paie.",
       {
           {"CLIENT", "Numéro de client", "client", weak},
           {"COMMANDE", "Numéro de commande", "commande", weak},
           {"FACTURE", "Numéro de facture", "facture", weak},
           {"RECLAMATION", "Numéro de réclamation", "r[ée]clamation", weak},
           {"TICKET", "Numéro de ticket", "ticket", weak},
           {"SALARIE", "Numéro de salarié", "salari[ée]", weak},
           {"ADHERENT", "Numéro d'adhérent", "adh[ée]rent", weak},
           {"SINISTRE", "Numéro de sinistre", "sinistre", weak},
           {"BULLETIN", "Bulletin de paie", "bulletin(?:[ ]+de[ ]+(?:paie|salaire))?", weak},
       }},
      {"banque", "Banque et finance", no, no,
       "Compte, prêt, client, chèque, Référence de virement, Référence unique de mandat (SEPA), Code BIC.",
       {
           {"COMPTE", "Numéro de compte", "compte", weak},
           {"PRET", "Numéro de prêt", "pr[êe]t", weak},
           {"CLIENT", "Numéro de client", "client", weak},
           {"CHEQUE", "Numéro de chèque", "ch[èe]que", weak},
           {"VIREMENT", "Référence de virement", "virement", weak},
           {"RUM", "Référence unique de mandat (SEPA)", "rum|r[ée]f[ée]rence[ ]+unique[ ]+de[ ]+mandat", strong},
           {"BIC", "Code BIC", "bic|swift", strong},
       }},
      {"collectivite", "Collectivité", no, no,
       "Agent, allocataire, fiscal, délibération, marché public, Permis ou autorisation, usager.",
       {
           {"AGENT", "Numéro d'agent", "agent", weak},
           {"ALLOCATAIRE", "Numéro d'allocataire", "allocataire", weak},
           {"FISCAL", "Numéro fiscal", "fiscal|spi", weak},
           {"DELIBERATION", "Numéro de délibération", "d[ée]lib[ée]ration", weak},
           {"MARCHE", "Numéro de marché public", "march[ée](?:[ ]+public)?", weak},
           {"PERMIS", "Permis ou autorisation", "permis|autorisation", weak},
           {"USAGER", "Numéro d'usager", "usager", weak},
       }},
      {"juriste", "Juriste d'entreprise", yes, yes,
       "Litige, Marque (INPI), brevet, RG, PV ou décision, Accord ou avenant ; dates cochées, villes des juridictions.",
       {
           {"LITIGE", "Numéro de litige", "litige", weak},
           {"MARQUE", "Marque (INPI)", "marque|inpi", weak},
           {"BREVET", "Numéro de brevet", "brevet", weak},
           {"RG", "Numéro RG", R"(r\.?g\.?|r[ée]pertoire[ ]+g[ée]n[ée]ral)", strong},
           {"PV", "PV ou décision", R"(p\.?v\.?|proc[èe]s[- ]verbal|d[ée]cision)", weak},
           {"ACCORD", "Accord ou avenant", "accord|avenant", weak},
       }},
      {"informatique", "Informatique", no, no,
       "Ticket, Identifiant utilisateur, Clé API ou jeton, licence, Nom de machine.",
       {
           {"TICKET", "Numéro de ticket", "ticket|incident", weak},
           {"UTILISATEUR", "Identifiant utilisateur", "identifiant[ ]+utilisateur|login|utilisateur", strong},
           {"CLE_API", "Clé API ou jeton", "cl[ée][ ]+(?:d['’])?api|api[ _-]?key|token|jeton", strong},
           {"LICENCE", "Numéro de licence", "licence|license", weak},
           {"MACHINE", "Nom de machine", "nom[ ]+de[ ]+(?:la[ ]+)?machine|hostname|nom[ ]+d['’]h[ôo]te", strong},
       }},
      {"commercial", "Commercial", no, no,
       "Client, devis, commande, facture, opportunité, livraison.",
       {
           {"CLIENT", "Numéro de client", "client", weak},
           {"DEVIS", "Numéro de devis", "devis", weak},
           {"COMMANDE", "Numéro de commande", "commande", weak},
           {"FACTURE", "Numéro de facture", "facture", weak},
           {"OPPORTUNITE", "Numéro d'opportunité", "opportunit[ée]", weak},
           {"LIVRAISON", "Numéro de livraison", "livraison|bon[ ]+de[ ]+livraison", weak},
       }},
      {"btp", "Architecte et BTP", no, no,
       "Permis de construire, chantier, marché, lot, Référence cadastrale, devis, affaire.",
       {
           {"PC", "Permis de construire", "permis[ ]+de[ ]+construire", strong},
           {"CHANTIER", "Numéro de chantier", "chantier", weak},
           {"MARCHE", "Numéro de marché", "march[ée]", weak},
           {"LOT", "Numéro de lot", "lot", weak},
           {"CADASTRE", "Référence cadastrale", "r[ée]f[ée]rence[ ]+cadastrale|cadastre|parcelle", strong},
           {"DEVIS", "Numéro de devis", "devis", weak},
           {"AFFAIRE", "Numéro d'affaire", "affaire", weak},
       }},
      {"commissaire", "Commissaire de justice", yes, yes,
       "Acte, RG, Titre exécutoire, créance, constat, minute ; dates cochées, villes des juridictions.",
       {
           {"ACTE", "Numéro d'acte", "acte", weak},
           {"RG", "Numéro RG", R"(r\.?g\.?|r[ée]pertoire[ ]+g[ée]n[ée]ral)", strong},
           {"TITRE", "Titre exécutoire", "titre(?:[ ]+ex[ée]cutoire)?", weak},
           {"CREANCE", "Numéro de créance", "cr[ée]ance", weak},
           {"CONSTAT", "Numéro de constat", "constat", weak},
           {"MINUTE", "Numéro de minute", "minute", weak},
       }},
      {"enseignant", "Enseignant", no, no,
       "INE, élève, étudiant, Parcoursup, inscription, Identifiant ENT.",
       {
           {"INE", "Numéro INE", "ine", strong},
           {"ELEVE", "Numéro d'élève", "[ée]l[èe]ve", weak},
           {"ETUDIANT", "Numéro d'étudiant", "[ée]tudiant", weak},
           {"PARCOURSUP", "Numéro Parcoursup", "parcoursup", strong},
           {"INSCRIPTION", "Numéro d'inscription", "inscription", weak},
           {"ENT", "Identifiant ENT", "identifiant[ ]+ent|ent", weak},
       }},
      {"social", "Travailleur social", no, no,
       "Allocataire, bénéficiaire, MDPH, mesure, aide, hébergement.",
       {
           {"ALLOCATAIRE", "Numéro d'allocataire", "allocataire|caf", weak},
           {"BENEFICIAIRE", "Numéro de bénéficiaire", "b[ée]n[ée]ficiaire", weak},
           {"MDPH", "Numéro MDPH", "mdph", strong},
           {"MESURE", "Numéro de mesure", "mesure", weak},
           {"AIDE", "Numéro d'aide", "aide", weak},
           {"HEBERGEMENT", "Numéro d'hébergement", "h[ée]bergement", weak},
       }},
      {"mediateur", "Médiateur et conciliateur", yes, yes,
       "Saisine, médiation, Recommandation ou avis, réclamation, RG ; dates cochées, villes des juridictions.",
       {
           {"SAISINE", "Numéro de saisine", "saisine", weak},
           {"MEDIATION", "Numéro de médiation", "m[ée]diation", weak},
           {"AVIS", "Recommandation ou avis", "recommandation|avis", weak},
           {"RECLAMATION", "Numéro de réclamation", "r[ée]clamation", weak},
           {"RG", "Numéro RG", R"(r\.?g\.?|r[ée]pertoire[ ]+g[ée]n[ée]ral)", strong},
       }},
  };
  return table;
}

}  // namespace

std::span<const Profile> profiles() { return profile_table(); }

const Profile* profile_by_key(std::string_view key) {
  for (const Profile& profile : profile_table()) {
    if (profile.key == key) return &profile;
  }
  return nullptr;
}

}  // namespace zephane::profiles
