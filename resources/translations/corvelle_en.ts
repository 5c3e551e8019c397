<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="fr_FR">
<context>
    <name>AIError</name>
    <message>
        <source>Aucune clé API %1 n&apos;est enregistrée.</source>
        <translation>No %1 API key is saved.</translation>
    </message>
    <message>
        <source>Aucun modèle %1 n&apos;est sélectionné.</source>
        <translation>No %1 model is selected.</translation>
    </message>
    <message>
        <source>Clé API refusée par le fournisseur. Vérifiez qu&apos;elle est complète et toujours active.</source>
        <translation>The provider refused the API key. Check that it is complete and still active.</translation>
    </message>
    <message>
        <source>Cette clé n&apos;a pas le droit d&apos;effectuer cette opération.</source>
        <translation>This key is not allowed to perform this operation.</translation>
    </message>
    <message>
        <source>Crédit épuisé chez le fournisseur d&apos;IA. Ajoutez du crédit dans sa console (Paramètres › IA › « Facturation et crédit »), puis réessayez. Rien n&apos;est perdu.</source>
        <translation>Your AI provider credit is used up. Add credit in its console (Settings › AI › “Billing and credit”), then try again. Nothing is lost.</translation>
    </message>
    <message>
        <source>Le réglage « %1 » ne contient pas une adresse utilisable : indiquez une adresse https://, ou http:// vers cette machine seulement. Aucune requête n&apos;a été envoyée.</source>
        <translation>The setting “%1” does not hold a usable address: give an https:// address, or http:// to this machine only. No request was sent.</translation>
    </message>
</context>
<context>
    <name>AISettingsStore</name>
    <message>
        <source>Classement</source>
        <translation>Classification</translation>
    </message>
    <message>
        <source>Rédaction</source>
        <translation>Writing</translation>
    </message>
</context>
<context>
    <name>AppAppearance</name>
    <message>
        <source>Automatique</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Clair</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Sombre</source>
        <translation>Dark</translation>
    </message>
</context>
<context>
    <name>AppCommands</name>
    <message>
        <source>Rechercher les mises à jour…</source>
        <translation>Check for Updates…</translation>
    </message>
    <message>
        <source>Présentation de Brivane…</source>
        <translation>Brivane Introduction…</translation>
    </message>
    <message>
        <source>Paramètres…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>Quitter Brivane</source>
        <translation>Quit Brivane</translation>
    </message>
    <message>
        <source>Lire un dossier de Mail…</source>
        <translation>Read a Mail Folder…</translation>
    </message>
    <message>
        <source>Revenir à la démo</source>
        <translation>Back to the Demo</translation>
    </message>
    <message>
        <source>Flux</source>
        <translation>Flow</translation>
    </message>
</context>
<context>
    <name>AppDelegate</name>
    <message>
        <source>Une mise à la corbeille est en cours</source>
        <translation>Messages are being moved to the Trash</translation>
    </message>
    <message>
        <source>Arrêtez le nettoyage après le lot en cours, puis quittez.</source>
        <translation>Stop the clean-up after the current batch, then quit.</translation>
    </message>
</context>
<context>
    <name>AppRelauncher</name>
    <message>
        <source>Brivane n&apos;a pas pu être relancé. Quittez-le, puis rouvrez-le.</source>
        <translation>Brivane could not be relaunched. Quit it, then open it again.</translation>
    </message>
</context>
<context>
    <name>ClassificationBench</name>
    <message>
        <source>Acceptable</source>
        <translation>Acceptable</translation>
    </message>
    <message>
        <source>Insuffisant</source>
        <translation>Insufficient</translation>
    </message>
</context>
<context>
    <name>ClassificationError</name>
    <message>
        <source>L&apos;IA a proposé une catégorie qui n&apos;existe pas (« %1 »). Résultat rejeté.</source>
        <translation>The AI proposed a category that does not exist (“%1”). Result rejected.</translation>
    </message>
    <message>
        <source>Résultat de l&apos;IA invalide (champ « %1 »). Résultat rejeté.</source>
        <translation>Invalid AI result (field “%1”). Result rejected.</translation>
    </message>
    <message>
        <source>L&apos;IA n&apos;a pas renvoyé un résultat exploitable. Réessayez, ou changez de modèle.</source>
        <translation>The AI did not return a usable result. Try again, or change the model.</translation>
    </message>
</context>
<context>
    <name>CleanupError</name>
    <message>
        <source>Mail a renvoyé une liste de messages illisible. Réessayez.</source>
        <translation>Mail returned an unreadable list of messages. Try again.</translation>
    </message>
    <message>
        <source>Le dossier a changé pendant l&apos;analyse (nouveau message ?). Relancez l&apos;analyse.</source>
        <translation>The folder changed during the scan (a new message?). Run the scan again.</translation>
    </message>
</context>
<context>
    <name>CleanupKind</name>
    <message>
        <source>Publicités et lettres d&apos;information</source>
        <translation>Promotions and newsletters</translation>
    </message>
    <message>
        <source>Notifications automatiques</source>
        <translation>Automatic notifications</translation>
    </message>
    <message>
        <source>Messages lourds</source>
        <translation>Large messages</translation>
    </message>
    <message>
        <source>Doublons</source>
        <translation>Duplicates</translation>
    </message>
    <message>
        <source>Anciens messages</source>
        <translation>Old messages</translation>
    </message>
</context>
<context>
    <name>ComposePanelView</name>
    <message>
        <source>Brivane</source>
        <translation>Brivane</translation>
    </message>
    <message>
        <source>Mail n&apos;autorise pas une extension à écrire dans le message. L&apos;assistant prépare le texte dans l&apos;application, puis crée le brouillon.</source>
        <translation>Mail does not let an extension write into the message. The assistant prepares the text in the app, then creates the draft.</translation>
    </message>
    <message>
        <source>Ouvrir l&apos;assistant</source>
        <translation>Open the Assistant</translation>
    </message>
</context>
<context>
    <name>Corvelle::AISettingsPresentation</name>
    <message>
        <source>Par défaut</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Aucun</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Modèle utilisé : %1</source>
        <translation>Model used: %1</translation>
    </message>
    <message>
        <source>Utiliser %1 : %2 pour classer, %3 pour rédiger</source>
        <translation>Use %1: %2 to classify, %3 to write</translation>
    </message>
    <message>
        <source>Fournisseur IA par défaut</source>
        <translation>Default AI provider</translation>
    </message>
    <message>
        <source>Réglage recommandé</source>
        <translation>Recommended setting</translation>
    </message>
    <message>
        <source>Un modèle économique pour classer, un modèle plus soigné pour rédiger les brouillons.</source>
        <translation>An economical model to classify, a more careful model to write the drafts.</translation>
    </message>
    <message>
        <source>Appliquer</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Les clés sont enregistrées dans le trousseau macOS. Le test de connexion interroge la liste des modèles du fournisseur : il ne consomme aucun token.</source>
        <translation>Keys are saved in the macOS keychain. The connection test asks for the provider&apos;s list of models: it uses no tokens.</translation>
    </message>
    <message>
        <source>L&apos;IA est facturée par Anthropic ou OpenAI, à part de l&apos;abonnement Brivane, sur un crédit prépayé. Conseil : 5 à 10 $ de crédit, recharge automatique désactivée, plafond mensuel de 10 $. Ordre de grandeur : moins de 1 $ pour 1 000 messages classés, 1 à 4 centimes par brouillon.</source>
        <translation>AI is billed by Anthropic or OpenAI, separately from the Brivane subscription, on prepaid credit. Tip: $5 to $10 of credit, automatic top-up turned off, a monthly limit of $10. Order of magnitude: less than $1 per 1,000 messages classified, 1 to 4 cents per draft.</translation>
    </message>
</context>
<context>
    <name>Corvelle::AIStep</name>
    <message>
        <source>Brivane utilise votre propre clé Anthropic (Claude) ou OpenAI. Comptez 5 minutes. La clé reste dans le Trousseau de ce Mac.</source>
        <translation>Brivane uses your own Anthropic (Claude) or OpenAI key. Allow 5 minutes. The key stays in this Mac&apos;s Keychain.</translation>
    </message>
    <message>
        <source>Fournisseur</source>
        <translation>Provider</translation>
    </message>
    <message>
        <source>Anthropic (recommandé)</source>
        <translation>Anthropic (recommended)</translation>
    </message>
    <message>
        <source>OpenAI</source>
        <translation>OpenAI</translation>
    </message>
    <message>
        <source>Ouvrir la console</source>
        <translation>Open the console</translation>
    </message>
    <message>
        <source>Facturation et plafond</source>
        <translation>Billing and limit</translation>
    </message>
    <message>
        <source>Collez votre clé</source>
        <translation>Paste your key</translation>
    </message>
    <message>
        <source>Enregistrer et tester</source>
        <translation>Save and test</translation>
    </message>
    <message>
        <source>Combien ça coûte ?</source>
        <translation>How much does it cost?</translation>
    </message>
    <message>
        <source>sélectionné</source>
        <translation>selected</translation>
    </message>
    <message>
        <source>Test de la clé…</source>
        <translation>Testing the key…</translation>
    </message>
    <message>
        <source>Continuer</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Continuer sans clé</source>
        <translation>Continue without a key</translation>
    </message>
</context>
<context>
    <name>Corvelle::AIStepModel</name>
    <message>
        <source>Clé valide. Classement : %1 · rédaction : %2.</source>
        <translation>Valid key. Classification: %1 · writing: %2.</translation>
    </message>
    <message>
        <source>Clé refusée ou modèle inaccessible : %1 Vérifiez la clé et le crédit du compte.</source>
        <translation>Key refused or model unavailable: %1 Check the key and the account&apos;s credit.</translation>
    </message>
    <message>
        <source>Ouvrez la console %1 et connectez-vous, ou créez un compte.</source>
        <translation>Open the %1 console and sign in, or create an account.</translation>
    </message>
    <message>
        <source>Achetez du crédit prépayé : 5 à 10 $ suffisent pour des centaines de messages. Désactivez la recharge automatique et fixez un plafond mensuel (par exemple 10 $) : vous ne paierez jamais plus.</source>
        <translation>Buy prepaid credit: $5 to $10 is enough for hundreds of messages. Turn off automatic recharge and set a monthly limit (for example $10): you will never pay more.</translation>
    </message>
    <message>
        <source>Créez une clé API, copiez-la, puis collez-la ici.</source>
        <translation>Create an API key, copy it, then paste it here.</translation>
    </message>
    <message>
        <source>Clé API %1</source>
        <translation>%1 API key</translation>
    </message>
    <message>
        <source>L&apos;IA est facturée par %1, à part de l&apos;abonnement Brivane, sur le crédit que vous achetez. Classer 1 000 messages coûte moins de 1 $ ; un brouillon, 1 à 4 centimes. Quand le crédit est épuisé, Brivane vous le dit : rien n&apos;est perdu, il suffit de recharger. Brivane limite aussi l&apos;analyse à %2 messages par jour (Paramètres › Général).</source>
        <translation>AI is billed by %1, separately from the Brivane subscription, on the credit you buy. Classifying 1,000 messages costs less than $1; a draft, 1 to 4 cents. When the credit runs out, Brivane tells you: nothing is lost, just top up. Brivane also limits analysis to %2 messages a day (Settings › General).</translation>
    </message>
</context>
<context>
    <name>Corvelle::AdminPresentation</name>
    <message>
        <source>tarif inconnu</source>
        <translation>unknown price</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>%1 jetons entrée · %2 sortie</source>
        <translation>%1 input tokens · %2 output</translation>
    </message>
    <message>
        <source>Coût réel</source>
        <translation>Actual cost</translation>
    </message>
    <message>
        <source>Seconds avis</source>
        <translation>Second opinions</translation>
    </message>
    <message>
        <source>Durée</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Aucune analyse depuis le lancement.</source>
        <translation>No analysis since launch.</translation>
    </message>
    <message>
        <source>Repris du cache (dernière préparation)</source>
        <translation>Restored from cache (last preparation)</translation>
    </message>
    <message>
        <source>Analyses aujourd&apos;hui</source>
        <translation>Analyses today</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>Aucune clé IA enregistrée.</source>
        <translation>No AI key saved.</translation>
    </message>
    <message>
        <source>Tester Claude Haiku 5.5 seul…</source>
        <translation>Test Claude Haiku 5.5 alone…</translation>
    </message>
    <message>
        <source>Banc complet (%1 réglages)…</source>
        <translation>Full benchmark (%1 settings)…</translation>
    </message>
    <message>
        <source>Arrêter</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Jeu de référence entièrement fictif (28 messages, dont 8 cas difficiles). « Acceptable » : aucune urgence manquée, aucune fausse alerte critique, au moins 90 % de priorités justes, aucun échec.</source>
        <translation>Entirely fictional reference set (28 messages, 8 of them hard cases). “Acceptable”: no missed urgency, no false critical alarm, at least 90% of priorities right, no failure.</translation>
    </message>
    <message>
        <source>Confirmer l&apos;envoi</source>
        <translation>Confirm sending</translation>
    </message>
    <message>
        <source>Appels</source>
        <translation>Calls</translation>
    </message>
    <message>
        <source>%1 au plus (un par message et par réglage)</source>
        <translation>%1 at most (one per message and per setting)</translation>
    </message>
    <message>
        <source>Destinataire</source>
        <translation>Recipient</translation>
    </message>
    <message>
        <source>Données</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>%1 messages entièrement fictifs : expéditeur fictif, objet, texte (3 000 caractères au plus, début et fin)</source>
        <translation>%1 entirely fictional messages: fictional sender, subject, text (3,000 characters at most, beginning and end)</translation>
    </message>
    <message>
        <source>Coût maximal prévu</source>
        <translation>Maximum expected cost</translation>
    </message>
    <message>
        <source>Aucun message réel, aucun e-mail modifié ou envoyé.</source>
        <translation>No real message; no e-mail changed or sent.</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Envoyer %1 appels</source>
        <translation>Send %1 calls</translation>
    </message>
    <message>
        <source>Catégorie %1/%2 · priorité %3/%4 · urgences %5/%6 · fausses alertes %7 · échecs %8 · seconds avis %9</source>
        <translation>Category %1/%2 · priority %3/%4 · urgencies %5/%6 · false alarms %7 · failures %8 · second opinions %9</translation>
    </message>
    <message>
        <source>Coût réel %1 · %2 pour 1 000 messages · %3 au total</source>
        <translation>Actual cost %1 · %2 per 1,000 messages · %3 in total</translation>
    </message>
    <message>
        <source>Urgences manquées : %1</source>
        <translation>Missed urgencies: %1</translation>
    </message>
</context>
<context>
    <name>Corvelle::AdminView</name>
    <message>
        <source>Coûts de la dernière analyse</source>
        <translation>Costs of the last analysis</translation>
    </message>
    <message>
        <source>Cache chiffré des analyses</source>
        <translation>Encrypted analysis cache</translation>
    </message>
    <message>
        <source>Banc d&apos;essai du classement</source>
        <translation>Classification benchmark</translation>
    </message>
    <message>
        <source>Analyses gardées</source>
        <translation>Analyses kept</translation>
    </message>
    <message>
        <source>Vider le cache</source>
        <translation>Empty the cache</translation>
    </message>
</context>
<context>
    <name>Corvelle::AnalysisConsentSheet</name>
    <message>
        <source>Pour chaque message, l&apos;IA propose une catégorie, une priorité et l&apos;action attendue.</source>
        <translation>For each message, the AI suggests a category, a priority and the expected action.</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>Fournisseur</source>
        <translation>Provider</translation>
    </message>
    <message>
        <source>Données</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Aucun e-mail n&apos;est modifié, déplacé ou envoyé. Aucune réponse n&apos;est rédigée.</source>
        <translation>No email is changed, moved or sent. No reply is written.</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Corvelle::AnalysisModel</name>
    <message>
        <source>Aucun modèle choisi pour l&apos;analyse. Paramètres › IA.</source>
        <translation>No model chosen for the analysis. Settings › AI.</translation>
    </message>
    <message>
        <source>Aucune clé %1 enregistrée. Paramètres › IA.</source>
        <translation>No %1 key saved. Settings › AI.</translation>
    </message>
    <message>
        <source>Limite du jour atteinte (%1 messages analysés). L&apos;analyse reprendra demain ; la limite se règle dans Paramètres › Général.</source>
        <translation>Daily limit reached (%1 messages analysed). The analysis resumes tomorrow; the limit is set in Settings › General.</translation>
    </message>
    <message>
        <source>Limite du jour : %1 messages analysés maintenant sur %2. Le reste demain, ou après relèvement de la limite (Paramètres › Général).</source>
        <translation>Daily limit: %1 of %2 messages analysed now. The rest tomorrow, or after raising the limit (Settings › General).</translation>
    </message>
    <message>
        <source>Expéditeur (nom et adresse), objet et texte de chaque message, abrégé s&apos;il est long</source>
        <translation>Sender (name and address), subject and text of each message, shortened when long</translation>
    </message>
</context>
<context>
    <name>Corvelle::AnalysisPanel</name>
    <message>
        <source>Analyse</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Message lu dans Mail, pas encore analysé : priorité, action et dossier inconnus. Ne pas en déduire qu&apos;il est peu urgent.</source>
        <translation>Message read in Mail, not analysed yet: priority, action and case unknown. Do not assume it is not urgent.</translation>
    </message>
    <message>
        <source>Lancez « Analyser… » au-dessus de la liste pour obtenir la priorité et l’action. Vous pouvez déjà corriger la priorité, classer et mettre en attente.</source>
        <translation>Run “Analyse…” above the list to get the priority and the action. You can already correct the priority, file the message and mark it as waiting.</translation>
    </message>
    <message>
        <source>Priorité</source>
        <translation>Priority</translation>
    </message>
    <message>
        <source>Échéance</source>
        <translation>Deadline</translation>
    </message>
    <message>
        <source>Non indiquée dans le message</source>
        <translation>Not stated in the message</translation>
    </message>
    <message>
        <source>Dossier</source>
        <translation>Case</translation>
    </message>
    <message>
        <source>À obtenir</source>
        <translation>To obtain</translation>
    </message>
    <message>
        <source>Doute</source>
        <translation>Doubt</translation>
    </message>
    <message>
        <source>Échec</source>
        <translation>Failure</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Confirmer</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Confirmer « %1 »</source>
        <translation>Confirm “%1”</translation>
    </message>
</context>
<context>
    <name>Corvelle::AssistantEmpty</name>
    <message>
        <source>Message sélectionné dans Mail</source>
        <translation>Message selected in Mail</translation>
    </message>
    <message>
        <source>Sélectionnez un message dans Mail, puis lisez-le ici pour le classer, le ranger et préparer une réponse. La réponse s&apos;ouvre en brouillon dans Mail ; rien n&apos;est envoyé automatiquement.</source>
        <translation>Select a message in Mail, then read it here to classify it, file it and prepare a reply. The reply opens as a draft in Mail; nothing is sent automatically.</translation>
    </message>
    <message>
        <source>Lire le message sélectionné</source>
        <translation>Read the selected message</translation>
    </message>
    <message>
        <source>Lire le message sélectionné dans Mail</source>
        <translation>Read the message selected in Mail</translation>
    </message>
    <message>
        <source>La lecture se fait sur ce Mac. Rien ne part vers l&apos;IA tant que vous ne cliquez pas sur « Analyser » ou « Rédiger ».</source>
        <translation>Reading happens on this Mac. Nothing goes to the AI until you click “Analyse” or “Draft”.</translation>
    </message>
</context>
<context>
    <name>Corvelle::AssistantModel</name>
    <message>
        <source>La réponse de l&apos;IA a été coupée par la limite de longueur. Relisez-la.</source>
        <translation>The AI&apos;s answer was cut off by the length limit. Read it over.</translation>
    </message>
    <message>
        <source>Compte Gmail : le message a reçu le libellé « %1 », mais il reste dans la boîte de réception. Mail ne permet pas de l&apos;en retirer par script. Archivez-le à la main.</source>
        <translation>Gmail account: the message got the label “%1” but stays in the inbox. Mail does not let a script take it out. Archive it by hand.</translation>
    </message>
    <message>
        <source>Mail a rangé le message dans « %1 ». La synchronisation avec le serveur se fait ensuite et n&apos;est pas vérifiée ici.</source>
        <translation>Mail filed the message in “%1”. Syncing with the server happens afterwards and is not checked here.</translation>
    </message>
    <message>
        <source>Adresse automatique sans réponse : utilisez le canal de contact indiqué dans le message.</source>
        <translation>Automatic no-reply address: use the contact channel given in the message.</translation>
    </message>
    <message>
        <source>L&apos;IA n&apos;a renvoyé aucun texte. Le brouillon précédent est conservé.</source>
        <translation>The AI returned no text. The previous draft is kept.</translation>
    </message>
    <message>
        <source>Texte copié.</source>
        <translation>Text copied.</translation>
    </message>
    <message>
        <source>Brouillon ouvert dans Mail. Relisez-le : l&apos;envoi reste votre décision.</source>
        <translation>Draft opened in Mail. Read it over: sending it is your decision.</translation>
    </message>
</context>
<context>
    <name>Corvelle::AssistantPresentation</name>
    <message>
        <source>(sans objet)</source>
        <translation>(no subject)</translation>
    </message>
    <message>
        <source>Réponse adressée à %1</source>
        <translation>Reply goes to %1</translation>
    </message>
    <message>
        <source>%1 % — estimation du modèle, non calibrée</source>
        <translation>%1 % — the model&apos;s own estimate, not calibrated</translation>
    </message>
    <message>
        <source>Ton : %1</source>
        <translation>Tone: %1</translation>
    </message>
    <message>
        <source>Retenir pour « %1 »</source>
        <translation>Remember for “%1”</translation>
    </message>
    <message>
        <source>%1 en entrée</source>
        <translation>%1 in</translation>
    </message>
    <message>
        <source>%1 en sortie</source>
        <translation>%1 out</translation>
    </message>
    <message>
        <source> · tokens : </source>
        <translation> · tokens: </translation>
    </message>
    <message>
        <source>Dernier appel : %1</source>
        <translation>Last call: %1</translation>
    </message>
    <message>
        <source>Passages entre crochets à compléter ou retirer : %1</source>
        <translation>Bracketed passages to fill in or remove: %1</translation>
    </message>
</context>
<context>
    <name>Corvelle::AssistantViews</name>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Corvelle::BulkBar</name>
    <message>
        <source>Une réponse séparée par message</source>
        <translation>One separate reply per message</translation>
    </message>
    <message>
        <source>Mettre en attente</source>
        <translation>Mark as waiting</translation>
    </message>
    <message>
        <source>Marquer traité</source>
        <translation>Mark as done</translation>
    </message>
    <message>
        <source>Remettre à traiter</source>
        <translation>Mark as to process</translation>
    </message>
    <message>
        <source>Tout cocher dans la vue</source>
        <translation>Check all in view</translation>
    </message>
    <message>
        <source>Tout décocher</source>
        <translation>Uncheck all</translation>
    </message>
    <message>
        <source>Actions groupées, %1 messages cochés</source>
        <translation>Bulk actions, %1 messages checked</translation>
    </message>
</context>
<context>
    <name>Corvelle::ByteCountFormatter</name>
    <message>
        <source>Zéro Ko</source>
        <translation>Zero KB</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>Mo</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Ko</source>
        <translation>KB</translation>
    </message>
</context>
<context>
    <name>Corvelle::ClassificationSection</name>
    <message>
        <source>Classement</source>
        <translation>Classification</translation>
    </message>
    <message>
        <source>Analyse en cours</source>
        <translation>Analysing</translation>
    </message>
    <message>
        <source>Analyser</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>Réanalyser</source>
        <translation>Analyse again</translation>
    </message>
    <message>
        <source>L&apos;IA propose une catégorie, un résumé et une priorité. Vous décidez ensuite du rangement.</source>
        <translation>The AI proposes a category, a summary and a priority. You then decide where to file it.</translation>
    </message>
    <message>
        <source>Ranger dans</source>
        <translation>File in</translation>
    </message>
    <message>
        <source>Ranger</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Compte Gmail : le message recevra le libellé choisi mais restera aussi dans la boîte de réception.</source>
        <translation>Gmail account: the message will get the chosen label but will also stay in the inbox.</translation>
    </message>
    <message>
        <source>Catégorie</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>Résumé</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>Priorité</source>
        <translation>Priority</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Estimation donnée par le modèle, pas une mesure de fiabilité.</source>
        <translation>An estimate given by the model, not a measure of reliability.</translation>
    </message>
    <message>
        <source>Confiance</source>
        <translation>Confidence</translation>
    </message>
    <message>
        <source>Choisir un dossier…</source>
        <translation>Choose a folder…</translation>
    </message>
</context>
<context>
    <name>Corvelle::CleanupConfirmDialog</name>
    <message>
        <source>Mettre à la corbeille</source>
        <translation>Move to Trash</translation>
    </message>
</context>
<context>
    <name>Corvelle::CleanupPresentation</name>
    <message>
        <source>Ouverture du dossier</source>
        <translation>Opening the folder</translation>
    </message>
    <message>
        <source>Lecture des messages</source>
        <translation>Reading the messages</translation>
    </message>
    <message>
        <source>Analyse de « %1 »</source>
        <translation>Scanning “%1”</translation>
    </message>
    <message>
        <source>Sur mon Mac</source>
        <translation>On My Mac</translation>
    </message>
    <message>
        <source>%1 à examiner</source>
        <translation>%1 to review</translation>
    </message>
    <message>
        <source>sur %1 dans %2 messages · %3</source>
        <translation>of %1 in %2 messages · %3</translation>
    </message>
    <message>
        <source>%1 messages exclus par les protections locales (marqués, factures, codes, documents officiels…)</source>
        <translation>%1 messages excluded by local protections (flagged, invoices, codes, official documents…)</translation>
    </message>
    <message>
        <source>Aucun message sélectionné</source>
        <translation>No message selected</translation>
    </message>
    <message>
        <source>%1 messages · %2</source>
        <translation>%1 messages · %2</translation>
    </message>
    <message>
        <source>%1 message · %2</source>
        <translation>%1 message · %2</translation>
    </message>
    <message>
        <source>Mettre %1 messages à la corbeille ?</source>
        <translation>Move %1 messages to the Trash?</translation>
    </message>
    <message>
        <source>Mettre %1 message à la corbeille ?</source>
        <translation>Move %1 message to the Trash?</translation>
    </message>
    <message>
        <source>%1 au total. Les messages restent récupérables dans la corbeille de Mail tant qu&apos;elle n&apos;est pas vidée.</source>
        <translation>%1 in total. The messages can be recovered from the Trash in Mail until it is emptied.</translation>
    </message>
    <message>
        <source>Tout décocher</source>
        <translation>Deselect all</translation>
    </message>
    <message>
        <source>Sélectionner les %1</source>
        <translation>Select all %1</translation>
    </message>
    <message>
        <source>Replier %1</source>
        <translation>Collapse %1</translation>
    </message>
    <message>
        <source>Voir les messages : %1</source>
        <translation>Show messages: %1</translation>
    </message>
    <message>
        <source>Afficher les 120 suivants (%1 restants)</source>
        <translation>Show the next 120 (%1 left)</translation>
    </message>
    <message>
        <source>La sélection du groupe inclut les %1 messages, y compris ceux qui restent à afficher.</source>
        <translation>The group&apos;s selection includes all %1 messages, including those not shown yet.</translation>
    </message>
    <message>
        <source>aujourd&apos;hui</source>
        <translation>today</translation>
    </message>
    <message>
        <source>%1 j</source>
        <translation>%1 d</translation>
    </message>
    <message>
        <source>%1 mois</source>
        <translation>%1 mo</translation>
    </message>
    <message>
        <source>(sans objet)</source>
        <translation>(no subject)</translation>
    </message>
    <message>
        <source>%1 messages mis à la corbeille (%2).</source>
        <translation>%1 messages moved to the Trash (%2).</translation>
    </message>
    <message>
        <source>%1 message mis à la corbeille (%2).</source>
        <translation>%1 message moved to the Trash (%2).</translation>
    </message>
    <message>
        <source>%1 messages mis à la corbeille.</source>
        <translation>%1 messages moved to the Trash.</translation>
    </message>
    <message>
        <source>%1 message mis à la corbeille.</source>
        <translation>%1 message moved to the Trash.</translation>
    </message>
    <message>
        <source>%1 introuvable : déjà déplacé ?</source>
        <translation>%1 not found: already moved?</translation>
    </message>
    <message>
        <source>%1 introuvables : déjà déplacés ?</source>
        <translation>%1 not found: already moved?</translation>
    </message>
    <message>
        <source>L&apos;espace est libéré quand vous videz la corbeille de Mail.</source>
        <translation>The space is freed when you empty the Trash in Mail.</translation>
    </message>
    <message>
        <source>%1 messages mis à la corbeille</source>
        <translation>%1 messages moved to the Trash</translation>
    </message>
    <message>
        <source>%1 message mis à la corbeille</source>
        <translation>%1 message moved to the Trash</translation>
    </message>
    <message>
        <source>%1 non traités</source>
        <translation>%1 not handled</translation>
    </message>
    <message>
        <source>%1 non traité</source>
        <translation>%1 not handled</translation>
    </message>
    <message>
        <source>Arrêt effectif après le lot en cours : %1, %2. Relancez l&apos;analyse avant toute nouvelle action.</source>
        <translation>Stopped after the current batch: %1, %2. Run the scan again before any further action.</translation>
    </message>
    <message>
        <source>%1 messages sur %2 traités avant l&apos;arrêt, peut-être davantage.</source>
        <translation>%1 of %2 messages processed before the stop, possibly more.</translation>
    </message>
    <message>
        <source>%1 message sur %2 traité avant l&apos;arrêt, peut-être davantage.</source>
        <translation>%1 of %2 messages processed before the stop, possibly more.</translation>
    </message>
    <message>
        <source>Relancez l&apos;analyse avant toute nouvelle action.</source>
        <translation>Run the scan again before any further action.</translation>
    </message>
    <message>
        <source>Opération interrompue.</source>
        <translation>Operation interrupted.</translation>
    </message>
    <message>
        <source>Le compte ou le dossier choisi n&apos;est plus celui de l&apos;analyse. Relancez l&apos;analyse avant toute nouvelle action.</source>
        <translation>The chosen account or folder is no longer the one scanned. Run the scan again before any further action.</translation>
    </message>
</context>
<context>
    <name>Corvelle::CleanupResultsView</name>
    <message>
        <source>Analyse terminée</source>
        <translation>Analysis complete</translation>
    </message>
    <message>
        <source>Recommencer</source>
        <translation>Start over</translation>
    </message>
    <message>
        <source>Choisir un autre dossier ou relancer l&apos;analyse</source>
        <translation>Choose another folder or run the analysis again</translation>
    </message>
    <message>
        <source>Rien à proposer dans ce dossier</source>
        <translation>Nothing to suggest in this folder</translation>
    </message>
    <message>
        <source>Mis à la corbeille de Mail, récupérables. Détection indicative : relisez votre sélection.</source>
        <translation>Moved to Mail&apos;s trash, recoverable. Detection is only a guide: review your selection.</translation>
    </message>
    <message>
        <source>Mettre à la corbeille…</source>
        <translation>Move to Trash…</translation>
    </message>
    <message>
        <source>Mise à la corbeille</source>
        <translation>Moving to Trash</translation>
    </message>
    <message>
        <source>Arrêter après ce lot</source>
        <translation>Stop after this batch</translation>
    </message>
    <message>
        <source>Arrêt après le lot en cours…</source>
        <translation>Stopping after the current batch…</translation>
    </message>
</context>
<context>
    <name>Corvelle::CleanupScanningView</name>
    <message>
        <source>Avancement de l&apos;analyse</source>
        <translation>Analysis progress</translation>
    </message>
    <message>
        <source>Seuls l&apos;expéditeur, l&apos;objet, la taille et la date sont lus.</source>
        <translation>Only the sender, subject, size and date are read.</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Temps écoulé</source>
        <translation>Elapsed time</translation>
    </message>
</context>
<context>
    <name>Corvelle::CleanupSetupPage</name>
    <message>
        <source>Nettoyage</source>
        <translation>Clean-up</translation>
    </message>
    <message>
        <source>Publicités, notifications, doublons, messages lourds ou anciens. L&apos;analyse se fait sur ce Mac, sans IA : seuls l&apos;expéditeur, l&apos;objet, la taille et la date sont lus. Rien n&apos;est supprimé sans votre confirmation.</source>
        <translation>Promotions, notifications, duplicates, heavy or old messages. The analysis runs on this Mac, without AI: only the sender, subject, size and date are read. Nothing is deleted without your confirmation.</translation>
    </message>
    <message>
        <source>Lecture des comptes de Mail…</source>
        <translation>Reading Mail&apos;s accounts…</translation>
    </message>
    <message>
        <source>Compte</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Dossier</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Analyser le dossier</source>
        <translation>Analyse folder</translation>
    </message>
    <message>
        <source>Sur mon Mac</source>
        <translation>On My Mac</translation>
    </message>
</context>
<context>
    <name>Corvelle::CreditsView</name>
    <message>
        <source>Conception et réalisation</source>
        <translation>Design and development</translation>
    </message>
    <message>
        <source>En partenariat avec</source>
        <translation>In partnership with</translation>
    </message>
    <message>
        <source>© Lumeroc. Tous droits réservés.</source>
        <translation>© Lumeroc. All rights reserved.</translation>
    </message>
    <message>
        <source>Revoir la présentation</source>
        <translation>Show the introduction again</translation>
    </message>
</context>
<context>
    <name>Corvelle::DS::AlertSheet</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Corvelle::DS::ConfirmationSheet</name>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Corvelle::DS::LinkButton</name>
    <message>
        <source>Copier l&apos;adresse</source>
        <translation>Copy address</translation>
    </message>
    <message>
        <source>Aucun navigateur n&apos;a pu ouvrir %1.</source>
        <translation>No browser could open %1.</translation>
    </message>
</context>
<context>
    <name>Corvelle::FlowPresentation</name>
    <message>
        <source>Non analysé</source>
        <translation>Not analysed</translation>
    </message>
    <message>
        <source>Échec</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>%1, %2, priorité %3</source>
        <translation>%1, %2, %3 priority</translation>
    </message>
    <message>
        <source>Décocher (X)</source>
        <translation>Uncheck (X)</translation>
    </message>
    <message>
        <source>Cocher pour une action groupée (X)</source>
        <translation>Check for a bulk action (X)</translation>
    </message>
    <message>
        <source>Priorité %1, %2 messages</source>
        <translation>Priority: %1, %2 messages</translation>
    </message>
    <message>
        <source>Répondre avec l&apos;IA</source>
        <translation>Reply with AI</translation>
    </message>
    <message>
        <source>Répondre</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>Rouvrir le message</source>
        <translation>Reopen the message</translation>
    </message>
    <message>
        <source>Marquer traité (E)</source>
        <translation>Mark as done (E)</translation>
    </message>
    <message>
        <source>Remettre à traiter</source>
        <translation>Mark as to process</translation>
    </message>
    <message>
        <source>Mettre en attente (H)</source>
        <translation>Mark as waiting (H)</translation>
    </message>
    <message>
        <source>Rouvrir</source>
        <translation>Reopen</translation>
    </message>
    <message>
        <source>Marquer traité</source>
        <translation>Mark as done</translation>
    </message>
    <message>
        <source>Reprendre</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Mettre en attente</source>
        <translation>Mark as waiting</translation>
    </message>
    <message>
        <source>Traité</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>En attente</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>Sur mon Mac</source>
        <translation>On My Mac</translation>
    </message>
    <message>
        <source>  ·  confirmé</source>
        <translation>  ·  confirmed</translation>
    </message>
    <message>
        <source> ou </source>
        <translation> or </translation>
    </message>
    <message>
        <source>  ·  ambigu</source>
        <translation>  ·  ambiguous</translation>
    </message>
    <message>
        <source>  ·  proposé</source>
        <translation>  ·  proposed</translation>
    </message>
    <message>
        <source>Aucun</source>
        <translation>None</translation>
    </message>
    <message>
        <source> — adresse sans réponse</source>
        <translation> — no-reply address</translation>
    </message>
    <message>
        <source>Corrigée par vous — analyse : %1 (%2)</source>
        <translation>Corrected by you — analysis: %1 (%2)</translation>
    </message>
    <message>
        <source>« %1 »</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>Lecture de « %1 »… %2 %</source>
        <translation>Reading “%1”… %2 %</translation>
    </message>
    <message>
        <source>Lecture impossible : %1</source>
        <translation>Could not read: %1</translation>
    </message>
    <message>
        <source> · lus à %1</source>
        <translation> · read at %1</translation>
    </message>
    <message>
        <source>%1 · %2 messages%3</source>
        <translation>%1 · %2 messages%3</translation>
    </message>
    <message>
        <source>%1 non analysé(s) : priorités inconnues</source>
        <translation>%1 not analysed: priorities unknown</translation>
    </message>
    <message>
        <source>Tous analysés</source>
        <translation>All analysed</translation>
    </message>
    <message>
        <source>%1 nouveau(x), %2 modifié(s), %3 inchangé(s)</source>
        <translation>%1 new, %2 changed, %3 unchanged</translation>
    </message>
    <message>
        <source>Analyse IA : %1 / %2…</source>
        <translation>AI analysis: %1 / %2…</translation>
    </message>
    <message>
        <source>Analyse IA terminée : %1 analysé(s)</source>
        <translation>AI analysis finished: %1 analysed</translation>
    </message>
    <message>
        <source>Analyse IA terminée : %1 analysé(s), %2 en échec</source>
        <translation>AI analysis finished: %1 analysed, %2 failed</translation>
    </message>
    <message>
        <source>Analyse IA arrêtée : %1 analysé(s)</source>
        <translation>AI analysis stopped: %1 analysed</translation>
    </message>
    <message>
        <source>Revue des réponses — %1</source>
        <translation>Reply review — %1</translation>
    </message>
    <message>
        <source>rédaction…</source>
        <translation>drafting…</translation>
    </message>
    <message>
        <source>à revoir</source>
        <translation>to review</translation>
    </message>
    <message>
        <source>validée</source>
        <translation>validated</translation>
    </message>
    <message>
        <source>passée</source>
        <translation>skipped</translation>
    </message>
    <message>
        <source>échec</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>À compléter : %1</source>
        <translation>To fill in: %1</translation>
    </message>
    <message>
        <source>Valider ouvre ce brouillon dans Mail. Rien n&apos;est envoyé : vous l&apos;envoyez vous-même depuis Mail.</source>
        <translation>Validating opens this draft in Mail. Nothing is sent: you send it yourself from Mail.</translation>
    </message>
    <message>
        <source>Démo : valider marque le message « brouillon prêt ». Rien n&apos;est créé dans Mail, rien n&apos;est envoyé.</source>
        <translation>Demo: validating marks the message “draft ready”. Nothing is created in Mail, nothing is sent.</translation>
    </message>
    <message>
        <source>Analyser %1 message%2 avec l&apos;IA</source>
        <translation>Analyse %1 message%2 with AI</translation>
    </message>
    <message>
        <source>Analyser %1 message%2</source>
        <translation>Analyse %1 message%2</translation>
    </message>
    <message>
        <source>%1 message%2 non analysé%2</source>
        <translation>%1 unanalysed message%2</translation>
    </message>
    <message>
        <source>Les messages sont transmis à %1 uniquement pour cette analyse.</source>
        <translation>The messages are sent to %1 for this analysis only.</translation>
    </message>
    <message>
        <source>Liste à jour · chargée en %1 s</source>
        <translation>List up to date · loaded in %1 s</translation>
    </message>
    <message>
        <source>%1 non analysé(s), %2 en échec : priorités inconnues</source>
        <translation>%1 not analysed, %2 failed: priorities unknown</translation>
    </message>
    <message>
        <source>%1 en échec d&apos;analyse : priorités inconnues</source>
        <translation>%1 failed analysis: priorities unknown</translation>
    </message>
    <message>
        <source>Décocher %1</source>
        <translation>Uncheck %1</translation>
    </message>
    <message>
        <source>Cocher %1</source>
        <translation>Check %1</translation>
    </message>
    <message>
        <source>Ouvre le message</source>
        <translation>Opens the message</translation>
    </message>
    <message>
        <source>Décocher</source>
        <translation>Uncheck</translation>
    </message>
    <message>
        <source>Cocher</source>
        <translation>Check</translation>
    </message>
</context>
<context>
    <name>Corvelle::FlowReplies</name>
    <message>
        <source>création de brouillon indisponible</source>
        <translation>draft creation unavailable</translation>
    </message>
    <message>
        <source>Message réel non analysé : lancez d&apos;abord l&apos;analyse IA</source>
        <translation>Real message not analysed: run the AI analysis first</translation>
    </message>
    <message>
        <source>Adresse sans réponse : rien à rédiger</source>
        <translation>No-reply address: nothing to write</translation>
    </message>
    <message>
        <source>Aucune action demandée</source>
        <translation>No action requested</translation>
    </message>
    <message>
        <source>Dossier ambigu : à confirmer d&apos;abord</source>
        <translation>Ambiguous case: confirm it first</translation>
    </message>
    <message>
        <source>Rédaction IA indisponible</source>
        <translation>AI drafting unavailable</translation>
    </message>
</context>
<context>
    <name>Corvelle::FlowSearchField</name>
    <message>
        <source>Rechercher dans le flux</source>
        <translation>Search the flow</translation>
    </message>
    <message>
        <source>Effacer la recherche</source>
        <translation>Clear search</translation>
    </message>
</context>
<context>
    <name>Corvelle::FlowWorkspaceView</name>
    <message>
        <source>Marquer traité</source>
        <translation>Mark as done</translation>
    </message>
    <message>
        <source>Changer d&apos;état</source>
        <translation>Change state</translation>
    </message>
</context>
<context>
    <name>Corvelle::GeneralSettingsModel</name>
    <message>
        <source>Langue de macOS</source>
        <translation>macOS language</translation>
    </message>
    <message>
        <source>Français</source>
        <translation>Français</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
</context>
<context>
    <name>Corvelle::GeneralSettingsView</name>
    <message>
        <source>Apparence</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>« Automatique » suit le réglage de macOS. Le choix est gardé d&apos;un lancement à l&apos;autre.</source>
        <translation>“Automatic” follows the macOS setting. The choice is kept from one launch to the next.</translation>
    </message>
    <message>
        <source>Langue</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Langue de l&apos;interface</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>La langue des brouillons suit celle du message reçu, quelle que soit la langue de l&apos;interface.</source>
        <translation>Drafts are written in the language of the message received, whatever the interface language.</translation>
    </message>
    <message>
        <source>Relancer Brivane</source>
        <translation>Relaunch Brivane</translation>
    </message>
    <message>
        <source>Appliquée au prochain lancement.</source>
        <translation>Applied at the next launch.</translation>
    </message>
    <message>
        <source>Analyse par l&apos;IA</source>
        <translation>AI analysis</translation>
    </message>
    <message>
        <source>Diminuer</source>
        <translation>Decrease</translation>
    </message>
    <message>
        <source>Augmenter</source>
        <translation>Increase</translation>
    </message>
    <message>
        <source>Messages analysés au plus par jour</source>
        <translation>Messages analysed per day at most</translation>
    </message>
    <message>
        <source>Au-delà de cette limite, l&apos;analyse s&apos;arrête jusqu&apos;au lendemain et Brivane vous le dit. Rien n&apos;est analysé sans votre accord, et un message déjà analysé ne l&apos;est jamais deux fois.</source>
        <translation>Beyond this limit, analysis stops until the next day and Brivane tells you so. Nothing is analysed without your consent, and a message already analysed is never analysed twice.</translation>
    </message>
    <message>
        <source>Analysés aujourd&apos;hui</source>
        <translation>Analysed today</translation>
    </message>
    <message>
        <source>Mises à jour</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Rechercher automatiquement les mises à jour</source>
        <translation>Check for updates automatically</translation>
    </message>
    <message>
        <source>Brivane vérifie une fois par jour si une nouvelle version existe. Rien n&apos;est installé sans votre accord.</source>
        <translation>Brivane checks once a day whether a new version exists. Nothing is installed without your consent.</translation>
    </message>
    <message>
        <source>Rechercher maintenant</source>
        <translation>Check now</translation>
    </message>
    <message>
        <source>Version installée</source>
        <translation>Installed version</translation>
    </message>
    <message>
        <source>Dossiers favoris</source>
        <translation>Favourite folders</translation>
    </message>
    <message>
        <source>Proposés en tête de la fenêtre de lecture et dans le menu Source. Rien n&apos;est lu sans votre demande.</source>
        <translation>Offered at the top of the reading window and in the Source menu. Nothing is read unless you ask.</translation>
    </message>
    <message>
        <source>Aucun dossier favori. Ajoutez-en avec l&apos;étoile de la fenêtre « Lire un dossier de Mail ».</source>
        <translation>No favourite folder. Add some with the star of the “Read a Mail Folder” window.</translation>
    </message>
    <message>
        <source>Retirer</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Retirer %1 des favoris</source>
        <translation>Remove %1 from favourites</translation>
    </message>
</context>
<context>
    <name>Corvelle::MailDiagnosticsModel</name>
    <message>
        <source>Sur mon Mac</source>
        <translation>On My Mac</translation>
    </message>
    <message>
        <source>%1 · %2 dossiers</source>
        <translation>%1 · %2 folders</translation>
    </message>
    <message>
        <source>%1 · %2 dossiers · désactivé</source>
        <translation>%1 · %2 folders · disabled</translation>
    </message>
    <message>
        <source>%1 caractères (tronqué)</source>
        <translation>%1 characters (truncated)</translation>
    </message>
    <message>
        <source>%1 caractères</source>
        <translation>%1 characters</translation>
    </message>
</context>
<context>
    <name>Corvelle::MailDiagnosticsView</name>
    <message>
        <source>Outil de test : chaque bouton agit réellement dans Mail (lecture, déplacement, brouillon). Utilisez un message et un dossier de test.</source>
        <translation>Test tool: every button really acts in Mail (reading, moving, drafts). Use a test message and a test folder.</translation>
    </message>
    <message>
        <source>1 · Comptes et dossiers</source>
        <translation>1 · Accounts and folders</translation>
    </message>
    <message>
        <source>Lister les comptes de Mail</source>
        <translation>List Mail&apos;s accounts</translation>
    </message>
    <message>
        <source>Chargement de la liste des dossiers</source>
        <translation>Loading the folder list</translation>
    </message>
    <message>
        <source>Lit uniquement les noms des comptes et des dossiers, deux fois de suite.</source>
        <translation>Reads only the names of accounts and folders, twice in a row.</translation>
    </message>
    <message>
        <source>2 · Lecture du message sélectionné</source>
        <translation>2 · Reading the selected message</translation>
    </message>
    <message>
        <source>Lire le message sélectionné dans Mail</source>
        <translation>Read the message selected in Mail</translation>
    </message>
    <message>
        <source>3 · Déplacement vers un dossier du même compte</source>
        <translation>3 · Moving to a folder of the same account</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Destination</translation>
    </message>
    <message>
        <source>Déplacer le message</source>
        <translation>Move the message</translation>
    </message>
    <message>
        <source>Utilisez un message et un dossier de test. Corbeille et Indésirables sont exclus.</source>
        <translation>Use a test message and a test folder. Trash and Junk are left out.</translation>
    </message>
    <message>
        <source>4 · Brouillon de réponse</source>
        <translation>4 · Reply draft</translation>
    </message>
    <message>
        <source>Texte du brouillon de test</source>
        <translation>Text of the test draft</translation>
    </message>
    <message>
        <source>Répondre à tous</source>
        <translation>Reply to all</translation>
    </message>
    <message>
        <source>Créer le brouillon dans Mail</source>
        <translation>Create the draft in Mail</translation>
    </message>
    <message>
        <source>Le brouillon s&apos;ouvre dans Mail. Rien n&apos;est envoyé : l&apos;envoi reste votre décision.</source>
        <translation>The draft opens in Mail. Nothing is sent: sending stays your decision.</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Objet</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>Expéditeur</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>Compte / dossier</source>
        <translation>Account / folder</translation>
    </message>
    <message>
        <source>Corps lu</source>
        <translation>Body read</translation>
    </message>
    <message>
        <source>Choisir…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>Mesure en cours…</source>
        <translation>Measuring…</translation>
    </message>
    <message>
        <source>Mesurer (ancienne et nouvelle méthode)</source>
        <translation>Measure (old and new method)</translation>
    </message>
</context>
<context>
    <name>Corvelle::MailReadModel</name>
    <message>
        <source>Fermez la revue des réponses avant de relire le dossier.</source>
        <translation>Close the reply review before reading the folder again.</translation>
    </message>
</context>
<context>
    <name>Corvelle::MailReadSheet</name>
    <message>
        <source>%1, dossier %2</source>
        <translation>%1, folder %2</translation>
    </message>
    <message>
        <source>sélectionné</source>
        <translation>selected</translation>
    </message>
    <message>
        <source>Retirer des favoris</source>
        <translation>Remove from favourites</translation>
    </message>
    <message>
        <source>Ajouter aux favoris</source>
        <translation>Add to favourites</translation>
    </message>
    <message>
        <source>Retirer %1 des favoris</source>
        <translation>Remove %1 from favourites</translation>
    </message>
    <message>
        <source>Ajouter %1 aux favoris</source>
        <translation>Add %1 to favourites</translation>
    </message>
    <message>
        <source>Dossiers de Mail</source>
        <translation>Mail folders</translation>
    </message>
    <message>
        <source>Plus de messages</source>
        <translation>More messages</translation>
    </message>
    <message>
        <source>Moins de messages</source>
        <translation>Fewer messages</translation>
    </message>
    <message>
        <source>%1 plus récents</source>
        <translation>%1 most recent</translation>
    </message>
    <message>
        <source>Lire un dossier de Mail</source>
        <translation>Read a Mail folder</translation>
    </message>
    <message>
        <source>Lecture locale des messages les plus récents du dossier choisi : expéditeur, objet, date et texte. Rien ne part vers une IA, rien n&apos;est modifié dans Mail.</source>
        <translation>Reads the most recent messages of the chosen folder locally: sender, subject, date and text. Nothing goes to an AI, nothing is changed in Mail.</translation>
    </message>
    <message>
        <source>Rechercher un compte ou un dossier</source>
        <translation>Search for an account or a folder</translation>
    </message>
    <message>
        <source>Mise à jour de la liste depuis Mail…</source>
        <translation>Updating the list from Mail…</translation>
    </message>
    <message>
        <source>C&apos;est une boîte de réception. Pour un premier essai, préférez un dossier de test.</source>
        <translation>This is an inbox. For a first try, prefer a test folder.</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ouvrir les réglages d&apos;automatisation</source>
        <translation>Open the automation settings</translation>
    </message>
    <message>
        <source>Réessayer</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Liste non mise à jour : %1</source>
        <translation>List not updated: %1</translation>
    </message>
    <message>
        <source>Aucun dossier choisi</source>
        <translation>No folder chosen</translation>
    </message>
    <message>
        <source>Lire %1 messages</source>
        <translation>Read %1 messages</translation>
    </message>
    <message>
        <source>Lire les %1 messages les plus récents</source>
        <translation>Read the %1 most recent messages</translation>
    </message>
    <message>
        <source>Choisissez d&apos;abord un dossier</source>
        <translation>Choose a folder first</translation>
    </message>
</context>
<context>
    <name>Corvelle::MailReadStatusBar</name>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Réessayer</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Ouvrir les paramètres</source>
        <translation>Open settings</translation>
    </message>
    <message>
        <source>Arrêter</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Analyser…</source>
        <translation>Analyse…</translation>
    </message>
    <message>
        <source>Préparer l&apos;analyse IA des messages non analysés : coût estimé et accord avant tout envoi</source>
        <translation>Prepare the AI analysis of the messages not analysed yet: estimated cost and your consent before anything is sent</translation>
    </message>
    <message>
        <source>Relire</source>
        <translation>Read again</translation>
    </message>
</context>
<context>
    <name>Corvelle::MailStep</name>
    <message>
        <source>Brivane lit le message que vous lui montrez et prépare des brouillons dans Mail. macOS vous demandera l&apos;autorisation de piloter Mail ; rien n&apos;est envoyé sans vous.</source>
        <translation>Brivane reads the message you show it and prepares drafts in Mail. macOS will ask your permission to control Mail; nothing is sent without you.</translation>
    </message>
    <message>
        <source>Autoriser l&apos;accès à Mail</source>
        <translation>Allow access to Mail</translation>
    </message>
    <message>
        <source>Continuer</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>En attente de l&apos;autorisation…</source>
        <translation>Waiting for permission…</translation>
    </message>
    <message>
        <source>Ouvrir Réglages Système</source>
        <translation>Open System Settings</translation>
    </message>
</context>
<context>
    <name>Corvelle::MailStepModel</name>
    <message>
        <source>Accès refusé. Autorisez Brivane à piloter Mail dans Réglages Système › Confidentialité et sécurité › Automatisation.</source>
        <translation>Access refused. Allow Brivane to control Mail in System Settings › Privacy &amp; Security › Automation.</translation>
    </message>
    <message>
        <source>Mail n&apos;est pas ouvert. Ouvrez Mail, puis réessayez.</source>
        <translation>Mail is not open. Open Mail, then try again.</translation>
    </message>
    <message>
        <source>Accès autorisé · %1 comptes trouvés</source>
        <translation>Access granted · %1 accounts found</translation>
    </message>
    <message>
        <source>Accès autorisé · %1 compte trouvé</source>
        <translation>Access granted · %1 account found</translation>
    </message>
</context>
<context>
    <name>Corvelle::MainToolBar</name>
    <message>
        <source>Masquer la barre latérale</source>
        <translation>Hide sidebar</translation>
    </message>
    <message>
        <source>Afficher ou masquer la barre latérale</source>
        <translation>Show or hide the sidebar</translation>
    </message>
    <message>
        <source>Message Mail</source>
        <translation>Mail Message</translation>
    </message>
    <message>
        <source>Traiter le message sélectionné dans Mail (⌘J)</source>
        <translation>Process the message selected in Mail (⌘J)</translation>
    </message>
</context>
<context>
    <name>Corvelle::MainWindow</name>
    <message>
        <source>Édition</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Rétablir</source>
        <translation>Redo</translation>
    </message>
</context>
<context>
    <name>Corvelle::MessageHeader</name>
    <message>
        <source>Lire un autre message</source>
        <translation>Read another message</translation>
    </message>
    <message>
        <source>Relire la sélection actuelle de Mail</source>
        <translation>Read Mail&apos;s current selection again</translation>
    </message>
    <message>
        <source>En-tête Reply-To : Mail répond à cette adresse, pas à l&apos;expéditeur.</source>
        <translation>Reply-To header: Mail replies to this address, not to the sender.</translation>
    </message>
    <message>
        <source>Message original</source>
        <translation>Original message</translation>
    </message>
    <message>
        <source>Analyser ou rédiger envoie l&apos;objet, l&apos;expéditeur et le texte de ce message au fournisseur d&apos;IA choisi. Les pièces jointes ne sont jamais envoyées.</source>
        <translation>Analysing or drafting sends the subject, the sender and the text of this message to the chosen AI provider. Attachments are never sent.</translation>
    </message>
</context>
<context>
    <name>Corvelle::MessageListView</name>
    <message>
        <source>Effacer les filtres</source>
        <translation>Clear filters</translation>
    </message>
    <message>
        <source>Toutes</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Toutes les priorités</source>
        <translation>All priorities</translation>
    </message>
    <message>
        <source>Aucun message ne correspond</source>
        <translation>No messages match</translation>
    </message>
    <message>
        <source>Modifiez la recherche ou effacez les filtres.</source>
        <translation>Change the search or clear the filters.</translation>
    </message>
    <message>
        <source>Rien dans cette file</source>
        <translation>Nothing in this queue</translation>
    </message>
    <message>
        <source>Action attendue</source>
        <translation>Expected action</translation>
    </message>
    <message>
        <source>Toutes les actions</source>
        <translation>All actions</translation>
    </message>
    <message>
        <source>Dossier</source>
        <translation>Case</translation>
    </message>
    <message>
        <source>Tous les dossiers</source>
        <translation>All cases</translation>
    </message>
</context>
<context>
    <name>Corvelle::MessageRow</name>
    <message>
        <source>Répondre avec l&apos;IA</source>
        <translation>Reply with AI</translation>
    </message>
    <message>
        <source>Rouvrir</source>
        <translation>Reopen</translation>
    </message>
    <message>
        <source>Marquer traité</source>
        <translation>Mark as done</translation>
    </message>
    <message>
        <source>Mettre en attente</source>
        <translation>Mark as waiting</translation>
    </message>
    <message>
        <source>Décocher</source>
        <translation>Uncheck</translation>
    </message>
    <message>
        <source>Cocher</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Déposer sur un état de la barre latérale</source>
        <translation>Drop on a state in the sidebar</translation>
    </message>
</context>
<context>
    <name>Corvelle::OnboardingModel</name>
    <message>
        <source>Accès à Apple Mail</source>
        <translation>Access to Apple Mail</translation>
    </message>
    <message>
        <source>Intelligence artificielle</source>
        <translation>Artificial intelligence</translation>
    </message>
    <message>
        <source>Vos données</source>
        <translation>Your data</translation>
    </message>
    <message>
        <source>Étape %1 sur %2</source>
        <translation>Step %1 of %2</translation>
    </message>
</context>
<context>
    <name>Corvelle::OnboardingView</name>
    <message>
        <source>Présentation de Brivane</source>
        <translation>Welcome to Brivane</translation>
    </message>
    <message>
        <source>Passer la présentation</source>
        <translation>Skip the introduction</translation>
    </message>
</context>
<context>
    <name>Corvelle::PrivacyStep</name>
    <message>
        <source>Sur ce Mac</source>
        <translation>On this Mac</translation>
    </message>
    <message>
        <source>Lecture du message choisi, analyse du nettoyage (sans IA), clés dans le trousseau.</source>
        <translation>Reading the chosen message, clean-up analysis (no AI), keys in the Keychain.</translation>
    </message>
    <message>
        <source>Vers le fournisseur choisi, seulement quand vous cliquez</source>
        <translation>To the chosen provider, only when you click</translation>
    </message>
    <message>
        <source>« Analyser » ou « Rédiger » envoie l&apos;objet, l&apos;expéditeur et le texte du message. Jamais les pièces jointes.</source>
        <translation>“Analyse” or “Draft” sends the message&apos;s subject, sender and text. Never the attachments.</translation>
    </message>
    <message>
        <source>Toujours sous votre contrôle</source>
        <translation>Always under your control</translation>
    </message>
    <message>
        <source>Rien n&apos;est envoyé, déplacé ni mis à la corbeille sans votre confirmation.</source>
        <translation>Nothing is sent, moved or put in the trash without your confirmation.</translation>
    </message>
    <message>
        <source>Commencer</source>
        <translation>Start</translation>
    </message>
</context>
<context>
    <name>Corvelle::ProviderSection</name>
    <message>
        <source>Test en cours</source>
        <translation>Test under way</translation>
    </message>
    <message>
        <source>Enregistrer</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Modèle</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>État</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Ouvrir</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Tester la connexion</source>
        <translation>Test the connection</translation>
    </message>
    <message>
        <source>Supprimer la clé</source>
        <translation>Delete the key</translation>
    </message>
    <message>
        <source>Facturation et crédit</source>
        <translation>Billing and credit</translation>
    </message>
    <message>
        <source>Supprimer</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>Corvelle::ProviderSectionModel</name>
    <message>
        <source>Clé API %1</source>
        <translation>%1 API key</translation>
    </message>
    <message>
        <source>•••••••• (enregistrée)</source>
        <translation>•••••••• (saved)</translation>
    </message>
    <message>
        <source>Collez votre clé</source>
        <translation>Paste your key</translation>
    </message>
    <message>
        <source>Clé enregistrée, non testée</source>
        <translation>Key saved, not tested</translation>
    </message>
    <message>
        <source>Aucune clé</source>
        <translation>No key</translation>
    </message>
    <message>
        <source>Connecté · %1 accessible</source>
        <translation>Connected · %1 available</translation>
    </message>
    <message>
        <source>Connecté · %1 modèles · choisissez-en un</source>
        <translation>Connected · %1 models · choose one</translation>
    </message>
    <message>
        <source>Supprimer la clé %1 ?</source>
        <translation>Delete the %1 key?</translation>
    </message>
    <message>
        <source>La clé sera retirée du trousseau. Elle ne pourra pas être récupérée ici.</source>
        <translation>The key will be removed from the keychain. It cannot be recovered here.</translation>
    </message>
    <message>
        <source>Recommandé</source>
        <translation>Recommended</translation>
    </message>
</context>
<context>
    <name>Corvelle::ReaderActionBar</name>
    <message>
        <source>Type de réponse</source>
        <translation>Reply type</translation>
    </message>
    <message>
        <source>Disponible après l&apos;analyse IA du message</source>
        <translation>Available after the AI analysis of the message</translation>
    </message>
</context>
<context>
    <name>Corvelle::ReaderPane</name>
    <message>
        <source>Modifier la priorité</source>
        <translation>Change priority</translation>
    </message>
    <message>
        <source>Rouvrir</source>
        <translation>Reopen</translation>
    </message>
    <message>
        <source>Marquer traité</source>
        <translation>Mark as done</translation>
    </message>
    <message>
        <source>Remettre à traiter</source>
        <translation>Mark as to process</translation>
    </message>
    <message>
        <source>Mettre en attente</source>
        <translation>Mark as waiting</translation>
    </message>
    <message>
        <source>Confirmer le dossier</source>
        <translation>Confirm the case</translation>
    </message>
    <message>
        <source>Copier le résumé</source>
        <translation>Copy summary</translation>
    </message>
    <message>
        <source>Sélectionnez un message</source>
        <translation>Select a message</translation>
    </message>
    <message>
        <source>Sa priorité, la raison de cette priorité et l&apos;action proposée s&apos;affichent ici.</source>
        <translation>Its priority, the reason for that priority and the suggested action appear here.</translation>
    </message>
    <message>
        <source>Réponse adressée à %1</source>
        <translation>Replies go to %1</translation>
    </message>
</context>
<context>
    <name>Corvelle::ReplySection</name>
    <message>
        <source>Réponse</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>Ton</source>
        <translation>Tone</translation>
    </message>
    <message>
        <source>Rédaction en cours</source>
        <translation>Writing</translation>
    </message>
    <message>
        <source>Rédiger avec l&apos;IA</source>
        <translation>Draft with AI</translation>
    </message>
    <message>
        <source>Régénérer</source>
        <translation>Regenerate</translation>
    </message>
    <message>
        <source>Adresse sans réponse détectée. Utilisez le canal de contact indiqué dans le message.</source>
        <translation>No-reply address detected. Use the contact channel given in the message.</translation>
    </message>
    <message>
        <source>Aucune action demandée selon l&apos;analyse. Vérifiez si une réponse est utile.</source>
        <translation>No action requested according to the analysis. Check whether a reply is useful.</translation>
    </message>
    <message>
        <source>Consignes de rédaction</source>
        <translation>Writing instructions</translation>
    </message>
    <message>
        <source>Vos consignes : phrases courtes, jamais de rendez-vous promis sans validation…</source>
        <translation>Your instructions: short sentences, never promise a meeting without approval…</translation>
    </message>
    <message>
        <source>Texte du brouillon</source>
        <translation>Draft text</translation>
    </message>
    <message>
        <source>Ces crochets sont voulus, garder le texte tel quel</source>
        <translation>These brackets are intended, keep the text as it is</translation>
    </message>
    <message>
        <source>Répondre à tous</source>
        <translation>Reply to all</translation>
    </message>
    <message>
        <source>Copier</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Créer le brouillon dans Mail</source>
        <translation>Create the draft in Mail</translation>
    </message>
    <message>
        <source>Le brouillon s&apos;ouvre dans Mail avec votre signature. Il n&apos;est jamais envoyé automatiquement.</source>
        <translation>The draft opens in Mail with your signature. It is never sent automatically.</translation>
    </message>
</context>
<context>
    <name>Corvelle::ReviewSheet</name>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Revue des réponses</source>
        <translation>Reply review</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Message original</source>
        <translation>Original message</translation>
    </message>
    <message>
        <source>L&apos;IA rédige la réponse…</source>
        <translation>The AI is writing the reply…</translation>
    </message>
    <message>
        <source>Périmée : un nouveau message est arrivé dans la conversation. Relisez l&apos;original.</source>
        <translation>Out of date: a new message arrived in the conversation. Read the original again.</translation>
    </message>
    <message>
        <source>Passer</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>Valider</source>
        <translation>Validate</translation>
    </message>
    <message>
        <source>Valider ce brouillon (⌘↩)</source>
        <translation>Validate this draft (⌘↩)</translation>
    </message>
    <message>
        <source>%1 prêt(s)</source>
        <translation>%1 ready</translation>
    </message>
    <message>
        <source>%1 à revoir</source>
        <translation>%1 to review</translation>
    </message>
    <message>
        <source>%1 passé(s)</source>
        <translation>%1 skipped</translation>
    </message>
    <message>
        <source>%1 échec(s)</source>
        <translation>%1 failed</translation>
    </message>
    <message>
        <source>%1 écarté(s)</source>
        <translation>%1 left out</translation>
    </message>
    <message>
        <source>Lot terminé</source>
        <translation>Batch complete</translation>
    </message>
    <message>
        <source>Lot non terminé</source>
        <translation>Batch not complete</translation>
    </message>
    <message>
        <source>À : %1</source>
        <translation>To: %1</translation>
    </message>
    <message>
        <source>Objet d&apos;origine : %1</source>
        <translation>Original subject: %1</translation>
    </message>
    <message>
        <source>Doute de l&apos;analyse : %1</source>
        <translation>Analysis doubt: %1</translation>
    </message>
    <message>
        <source>Texte de la réponse à %1</source>
        <translation>Text of the reply to %1</translation>
    </message>
</context>
<context>
    <name>Corvelle::SettingsPanel</name>
    <message>
        <source>Paramètres</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Préférences</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>Général</source>
        <translation>General</translation>
    </message>
    <message>
        <source>IA</source>
        <translation>AI</translation>
    </message>
    <message>
        <source>Diagnostic</source>
        <translation>Diagnostics</translation>
    </message>
    <message>
        <source>Administration</source>
        <translation>Administration</translation>
    </message>
    <message>
        <source>À propos</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Avancé</source>
        <translation>Advanced</translation>
    </message>
</context>
<context>
    <name>Corvelle::SidebarFooterView</name>
    <message>
        <source>Paramètres</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Paramètres (⌘,)</source>
        <translation>Settings (⌘,)</translation>
    </message>
</context>
<context>
    <name>Corvelle::SidebarView</name>
    <message>
        <source>Barre latérale</source>
        <translation>Sidebar</translation>
    </message>
</context>
<context>
    <name>Corvelle::SlotPromptDialog</name>
    <message>
        <source>Créneaux à proposer</source>
        <translation>Time slots to suggest</translation>
    </message>
    <message>
        <source>Seuls les créneaux saisis ici apparaîtront. Laissé vide, un repère à compléter bloquera la validation.</source>
        <translation>Only the slots entered here will appear. If left empty, a placeholder to fill in will block approval.</translation>
    </message>
    <message>
        <source>Par exemple : mardi 10 h ou mercredi 15 h</source>
        <translation>For example: Tuesday 10 am or Wednesday 3 pm</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Préparer</source>
        <translation>Prepare</translation>
    </message>
</context>
<context>
    <name>Corvelle::StepFooter</name>
    <message>
        <source>Plus tard</source>
        <translation>Later</translation>
    </message>
</context>
<context>
    <name>Corvelle::TrayController</name>
    <message>
        <source>Ouvrir Brivane</source>
        <translation>Open Brivane</translation>
    </message>
    <message>
        <source>Quitter</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>DraftService</name>
    <message>
        <source>message sans identifiant : impossible de le retrouver dans Mail</source>
        <translation>message without an identifier: it cannot be found in Mail</translation>
    </message>
    <message>
        <source>Aucune clé ou aucun modèle pour la rédaction. Paramètres › IA.</source>
        <translation>No key or no model for writing. Settings › AI.</translation>
    </message>
</context>
<context>
    <name>ExpectedAction</name>
    <message>
        <source>Répondre</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>Vérifier</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Appeler</source>
        <translation>Call</translation>
    </message>
    <message>
        <source>Déléguer</source>
        <translation>Delegate</translation>
    </message>
    <message>
        <source>Attendre</source>
        <translation>Wait</translation>
    </message>
    <message>
        <source>Aucune</source>
        <translation>None</translation>
    </message>
    <message>
        <source>À déterminer</source>
        <translation>To be determined</translation>
    </message>
</context>
<context>
    <name>FlowAnalysisError</name>
    <message>
        <source>Réponse de l&apos;IA invalide (champ « %1 »).</source>
        <translation>Invalid AI response (field “%1”).</translation>
    </message>
    <message>
        <source>Réponse de l&apos;IA illisible (JSON attendu).</source>
        <translation>Unreadable AI response (JSON expected).</translation>
    </message>
</context>
<context>
    <name>KeychainError</name>
    <message>
        <source>Erreur du trousseau : %1</source>
        <translation>Keychain error: %1</translation>
    </message>
    <message>
        <source>code %1</source>
        <translation>code %1</translation>
    </message>
    <message>
        <source>aucun service de mots de passe ne fonctionne dans cette session. Ouvrez une session de bureau ou démarrez le service des mots de passe de votre bureau, puis réessayez.</source>
        <translation>no password service is running in this session. Open a desktop session or start your desktop&apos;s password service, then try again.</translation>
    </message>
    <message>
        <source>il est verrouillé. Déverrouillez-le (souvent avec le mot de passe de votre session), puis réessayez.</source>
        <translation>it is locked. Unlock it (often with your session password), then try again.</translation>
    </message>
    <message>
        <source>la demande a été annulée. Réessayez et déverrouillez le trousseau quand il le demande.</source>
        <translation>the request was cancelled. Try again and unlock the keyring when it asks.</translation>
    </message>
    <message>
        <source>la création du nouveau trousseau a été annulée. Réessayez et choisissez son mot de passe quand il le demande.</source>
        <translation>the creation of the new keyring was cancelled. Try again and choose its password when it asks.</translation>
    </message>
    <message>
        <source>aucune collection par défaut où ranger la clé. Créez-en une ou choisissez-en une par défaut dans le gestionnaire de mots de passe de votre bureau, puis réessayez.</source>
        <translation>no default collection to keep the key in. Create one or choose one as the default in your desktop&apos;s password manager, then try again.</translation>
    </message>
    <message>
        <source>pas de réponse dans le temps imparti. Vérifiez qu&apos;aucune demande du trousseau n&apos;attend dans une autre fenêtre, puis réessayez.</source>
        <translation>no answer in the time allowed. Check that no keyring request is waiting in another window, then try again.</translation>
    </message>
    <message>
        <source>il est verrouillé et sa demande de déverrouillage est restée sans réponse. Réessayez, puis déverrouillez-le dans la fenêtre qui s&apos;ouvre.</source>
        <translation>it is locked and its unlock request was left unanswered. Try again, then unlock it in the window that opens.</translation>
    </message>
    <message>
        <source>un élément identique existe déjà.</source>
        <translation>an identical item already exists.</translation>
    </message>
    <message>
        <source>le service des mots de passe a signalé une erreur.</source>
        <translation>the password service reported an error.</translation>
    </message>
</context>
<context>
    <name>Localizable</name>
    <message>
        <source>Priorité %1</source>
        <translation>Priority %1</translation>
    </message>
    <message>
        <source>%1, données de démonstration</source>
        <translation>%1, demonstration data</translation>
    </message>
    <message>
        <source>Choisir le %1</source>
        <translation>Choose the %1</translation>
    </message>
    <message>
        <source>Définir la priorité</source>
        <translation>Set priority</translation>
    </message>
    <message>
        <source>Simulée</source>
        <translation>Simulated</translation>
    </message>
    <message>
        <source>Modifier</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>Choisir</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Rédiger avec l&apos;IA</source>
        <translation>Draft with AI</translation>
    </message>
    <message>
        <source>Rédiger</source>
        <translation>Draft</translation>
    </message>
    <message>
        <source>Classer</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Plus d&apos;actions groupées</source>
        <translation>More bulk actions</translation>
    </message>
    <message>
        <source>Tout décocher (Échap)</source>
        <translation>Uncheck all (Esc)</translation>
    </message>
    <message>
        <source>Filtrer</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Plus d&apos;actions</source>
        <translation>More actions</translation>
    </message>
    <message>
        <source>Nettoyage</source>
        <translation>Clean-up</translation>
    </message>
    <message>
        <source>Cet écran arrive dans une prochaine version.</source>
        <translation>This screen comes in a later version.</translation>
    </message>
    <message>
        <source>Message Mail</source>
        <translation>Mail Message</translation>
    </message>
    <message>
        <source>Effacer la recherche</source>
        <translation>Clear search</translation>
    </message>
    <message>
        <source>Lecture des comptes de Mail…</source>
        <translation>Reading Mail&apos;s accounts…</translation>
    </message>
    <message>
        <source>Aucun dossier ne correspond</source>
        <translation>No folder matches</translation>
    </message>
    <message>
        <source>Comptes illisibles</source>
        <translation>Accounts unreadable</translation>
    </message>
    <message>
        <source>Simulées</source>
        <translation>Simulated</translation>
    </message>
    <message>
        <source>Aucune proposition à revoir</source>
        <translation>No proposal to review</translation>
    </message>
    <message>
        <source>Les messages écartés sont listés à gauche avec leur raison.</source>
        <translation>The messages left out are listed on the left with their reason.</translation>
    </message>
    <message>
        <source>Écartés</source>
        <translation>Left out</translation>
    </message>
    <message>
        <source>Fermer ce message</source>
        <translation>Close this message</translation>
    </message>
    <message>
        <source>Retoucher</source>
        <translation>Retouch</translation>
    </message>
    <message>
        <source>IA</source>
        <translation>AI</translation>
    </message>
    <message>
        <source>Général</source>
        <translation>General</translation>
    </message>
</context>
<context>
    <name>MailError</name>
    <message>
        <source>Le déplacement automatique vers « %1 » est interdit.</source>
        <translation>Automatic moves to “%1” are not allowed.</translation>
    </message>
    <message>
        <source>Ce message est dans « %1 ». Sortez-le d&apos;abord de ce dossier à la main : un déplacement depuis la Corbeille ou les Indésirables n&apos;est pas fiable.</source>
        <translation>This message is in “%1”. Move it out of that folder by hand first: a move from the Trash or Junk is not reliable.</translation>
    </message>
    <message>
        <source>« %1 » est une adresse automatique sans réponse. Aucun brouillon créé : utilisez le canal de contact indiqué dans le message.</source>
        <translation>“%1” is an automatic no-reply address. No draft was created: use the contact channel given in the message.</translation>
    </message>
    <message>
        <source>Dossier « %1 » introuvable dans ce compte.</source>
        <translation>Folder “%1” not found in this account.</translation>
    </message>
    <message>
        <source>Erreur Mail (%1) : %2</source>
        <translation>Mail error (%1): %2</translation>
    </message>
    <message>
        <source>Brivane n&apos;est pas autorisé à piloter Mail. Réglages Système › Confidentialité et sécurité › Automatisation.</source>
        <translation>Brivane is not allowed to control Mail. System Settings › Privacy &amp; Security › Automation.</translation>
    </message>
    <message>
        <source>Mail n&apos;est pas ouvert.</source>
        <translation>Mail is not open.</translation>
    </message>
    <message>
        <source>Aucun message n&apos;est sélectionné dans Mail.</source>
        <translation>No message is selected in Mail.</translation>
    </message>
    <message>
        <source>Plusieurs messages sont sélectionnés. Sélectionnez-en un seul.</source>
        <translation>Several messages are selected. Select only one.</translation>
    </message>
    <message>
        <source>Le message n&apos;est plus dans le dossier où il a été lu. Opération annulée.</source>
        <translation>The message is no longer in the folder it was read from. Operation cancelled.</translation>
    </message>
    <message>
        <source>Le dossier de destination n&apos;appartient pas au compte du message. Opération annulée.</source>
        <translation>The destination folder does not belong to the message&apos;s account. Operation cancelled.</translation>
    </message>
    <message>
        <source>Mail a accepté l&apos;ordre, mais le message n&apos;a pas été retrouvé dans le dossier de destination. Vérifiez à la main.</source>
        <translation>Mail accepted the command, but the message was not found in the destination folder. Check by hand.</translation>
    </message>
    <message>
        <source>Plusieurs messages de ce dossier portent le même Message-ID : impossible de savoir lequel est visé. Rien n&apos;a été fait ; agissez à la main dans Mail.</source>
        <translation>Several messages in this folder carry the same Message-ID: there is no telling which one is meant. Nothing was done; act by hand in Mail.</translation>
    </message>
</context>
<context>
    <name>MailNature</name>
    <message>
        <source>Demande client</source>
        <translation>Customer request</translation>
    </message>
    <message>
        <source>Incident</source>
        <translation>Incident</translation>
    </message>
    <message>
        <source>Facture</source>
        <translation>Invoice</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Document</translation>
    </message>
    <message>
        <source>Rendez-vous</source>
        <translation>Appointment</translation>
    </message>
    <message>
        <source>Notification</source>
        <translation>Notification</translation>
    </message>
    <message>
        <source>Publicité</source>
        <translation>Advertising</translation>
    </message>
    <message>
        <source>Administratif</source>
        <translation>Administrative</translation>
    </message>
    <message>
        <source>Non classé</source>
        <translation>Unclassified</translation>
    </message>
</context>
<context>
    <name>MailPriority</name>
    <message>
        <source>Basse</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Normale</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Haute</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Urgente</source>
        <translation>Urgent</translation>
    </message>
</context>
<context>
    <name>PriorityLevel</name>
    <message>
        <source>Critique</source>
        <translation>Critical</translation>
    </message>
    <message>
        <source>Moyenne</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Faible</source>
        <translation>Low</translation>
    </message>
    <message>
        <source>Non évaluée</source>
        <translation>Not assessed</translation>
    </message>
</context>
<context>
    <name>ReplyIntent</name>
    <message>
        <source>Accuser réception</source>
        <translation>Acknowledge receipt</translation>
    </message>
    <message>
        <source>Demander une pièce</source>
        <translation>Ask for a document</translation>
    </message>
    <message>
        <source>Proposer des créneaux</source>
        <translation>Suggest time slots</translation>
    </message>
    <message>
        <source>Préparer une relance</source>
        <translation>Prepare a follow-up</translation>
    </message>
</context>
<context>
    <name>ReplyTone</name>
    <message>
        <source>Professionnel</source>
        <translation>Professional</translation>
    </message>
    <message>
        <source>Amical</source>
        <translation>Friendly</translation>
    </message>
    <message>
        <source>Naturel</source>
        <translation>Natural</translation>
    </message>
    <message>
        <source>Formel</source>
        <translation>Formal</translation>
    </message>
    <message>
        <source>Commercial</source>
        <translation>Sales</translation>
    </message>
    <message>
        <source>Court et direct</source>
        <translation>Short and direct</translation>
    </message>
    <message>
        <source>Détaillé</source>
        <translation>Detailed</translation>
    </message>
</context>
<context>
    <name>ReplyTransform</name>
    <message>
        <source>Raccourcir</source>
        <translation>Shorten</translation>
    </message>
    <message>
        <source>Développer</source>
        <translation>Expand</translation>
    </message>
    <message>
        <source>Corriger</source>
        <translation>Correct</translation>
    </message>
    <message>
        <source>Plus professionnel</source>
        <translation>More professional</translation>
    </message>
    <message>
        <source>Plus chaleureux</source>
        <translation>Warmer</translation>
    </message>
</context>
<context>
    <name>RootView</name>
    <message>
        <source>Flux</source>
        <translation>Flow</translation>
    </message>
    <message>
        <source>Nettoyage</source>
        <translation>Clean-up</translation>
    </message>
    <message>
        <source>Message Mail</source>
        <translation>Mail Message</translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message>
        <source>Traitement</source>
        <translation>Processing</translation>
    </message>
    <message>
        <source>Catégories</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>Outils</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Nettoyage</source>
        <translation>Clean-up</translation>
    </message>
    <message>
        <source>Message Mail</source>
        <translation>Mail Message</translation>
    </message>
    <message>
        <source>Déplacer vers « %1 »</source>
        <translation>Move to “%1”</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>Aucun dossier privé pour le verrou de Brivane.</source>
        <translation>No private folder for Brivane&apos;s lock.</translation>
    </message>
    <message>
        <source>Impossible de créer le verrou %1.</source>
        <translation>Cannot create the lock %1.</translation>
    </message>
    <message>
        <source>%1 n&apos;est pas un fichier de verrou. Supprimez-le, puis relancez Brivane.</source>
        <translation>%1 is not a lock file. Remove it, then start Brivane again.</translation>
    </message>
    <message>
        <source>Brivane est déjà ouvert mais ne répond pas. Quittez-le, puis réessayez.</source>
        <translation>Brivane is already open but does not respond. Quit it, then try again.</translation>
    </message>
    <message>
        <source>Brivane est déjà ouvert, mais il ne peut pas recevoir de demande : le chemin du dossier %1 est trop long pour une prise locale.</source>
        <translation>Brivane is already open, but it cannot receive requests: the path of the folder %1 is too long for a local socket.</translation>
    </message>
    <message>
        <source>Brivane est déjà ouvert et a refusé cette demande : %1 adresses au plus, de %2 Ko chacune au plus.</source>
        <translation>Brivane is already open and refused this request: at most %1 addresses, of at most %2 KB each.</translation>
    </message>
    <message>
        <source>Le chemin %1 est trop long pour une prise locale : Brivane ne recevra pas les demandes des lancements suivants.</source>
        <translation>The path %1 is too long for a local socket: Brivane will not receive the requests of later launches.</translation>
    </message>
    <message>
        <source>Impossible d&apos;ouvrir la prise %1 : %2</source>
        <translation>Cannot open the socket %1: %2</translation>
    </message>
</context>
<context>
    <name>SourceMenu</name>
    <message>
        <source>Lecture de « %1 »…</source>
        <translation>Reading “%1”…</translation>
    </message>
    <message>
        <source>Mail · %1</source>
        <translation>Mail · %1</translation>
    </message>
    <message>
        <source>Démo · données fictives</source>
        <translation>Demo · fictional data</translation>
    </message>
    <message>
        <source>Source des messages du flux : démonstration fictive ou lecture d&apos;un dossier de Mail</source>
        <translation>Source of the flow&apos;s messages: fictional demo or a folder read from Mail</translation>
    </message>
    <message>
        <source>Source des messages</source>
        <translation>Message source</translation>
    </message>
    <message>
        <source>Démo : 50 mails fictifs</source>
        <translation>Demo: 50 fictional emails</translation>
    </message>
    <message>
        <source>Lire un dossier de Mail…</source>
        <translation>Read a Mail Folder…</translation>
    </message>
    <message>
        <source>Relire « %1 »</source>
        <translation>Read “%1” Again</translation>
    </message>
    <message>
        <source>Favoris</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>Lire « %1 » · %2</source>
        <translation>Read “%1” · %2</translation>
    </message>
    <message>
        <source>Démo · analyse simulée · aucun envoi</source>
        <translation>Demo · simulated analysis · nothing sent</translation>
    </message>
    <message>
        <source>Simuler un nouveau message dans la conversation</source>
        <translation>Simulate a New Message in the Conversation</translation>
    </message>
    <message>
        <source>Réinitialiser les 50 messages</source>
        <translation>Reset the 50 Messages</translation>
    </message>
</context>
<context>
    <name>URLSessionTransport</name>
    <message>
        <source>La requête a expiré.</source>
        <translation>The request timed out.</translation>
    </message>
    <message>
        <source>La réponse du fournisseur dépasse %1 Mo : le transfert a été interrompu.</source>
        <translation>The provider&apos;s response exceeds %1 MB: the transfer was stopped.</translation>
    </message>
    <message>
        <source>la bibliothèque %1 (libcurl 7.87 ou plus récente) manque ou ne peut pas servir.</source>
        <translation>the library %1 (libcurl 7.87 or later) is missing or unusable.</translation>
    </message>
</context>
<context>
    <name>UpdateController</name>
    <message>
        <source>Aucun service de mise à jour n&apos;existe pour cette installation : les nouvelles versions s&apos;installent avec le système de paquets ou depuis les sources.</source>
        <translation>No update service exists for this installation: new versions are installed with the package system or from the sources.</translation>
    </message>
</context>
<context>
    <name>Urgency</name>
    <message>
        <source>À examiner maintenant</source>
        <translation>Review now</translation>
    </message>
    <message>
        <source>Aujourd&apos;hui</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Planifié</source>
        <translation>Scheduled</translation>
    </message>
    <message>
        <source>Non indiquée</source>
        <translation>Not stated</translation>
    </message>
</context>
<context>
    <name>WorkItem</name>
    <message>
        <source>Date inconnue</source>
        <translation>Unknown date</translation>
    </message>
    <message>
        <source>Aujourd&apos;hui, %1</source>
        <translation>Today, %1</translation>
    </message>
    <message>
        <source>Hier, %1</source>
        <translation>Yesterday, %1</translation>
    </message>
</context>
<context>
    <name>WorkQueue</name>
    <message>
        <source>À traiter</source>
        <translation>To process</translation>
    </message>
    <message>
        <source>Prioritaires</source>
        <translation>Priority</translation>
    </message>
    <message>
        <source>Réponses rapides</source>
        <translation>Quick replies</translation>
    </message>
    <message>
        <source>À vérifier</source>
        <translation>To check</translation>
    </message>
    <message>
        <source>Brouillons prêts</source>
        <translation>Drafts ready</translation>
    </message>
    <message>
        <source>En attente</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>Sans action</source>
        <translation>No action</translation>
    </message>
    <message>
        <source>Traités</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Tous les messages</source>
        <translation>All messages</translation>
    </message>
</context>
<context>
    <name>WorkState</name>
    <message>
        <source>À décider</source>
        <translation>To decide</translation>
    </message>
    <message>
        <source>Brouillon prêt</source>
        <translation>Draft ready</translation>
    </message>
    <message>
        <source>En attente</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>Traité</source>
        <translation>Done</translation>
    </message>
</context>
</TS>
