-- Bibliothèque de gestionnaires appelés en processus par l'application.
-- Chaque gestionnaire est appelé par son nom avec ses arguments ; aucun état n'est gardé entre deux appels.

on box_path(mb)
	-- Le nom d'un dossier n'est que son dernier composant, et Mail n'adresse un dossier imbriqué
	-- que par son chemin complet (par exemple « [Gmail]/Corbeille ») : on remonte les conteneurs.
	tell application "Mail"
		set p to name of mb
		set cur to mb
		repeat 12 times
			try
				set parentBox to container of cur
				if parentBox is missing value then exit repeat
				set k to class of parentBox
				if k is not container and k is not mailbox then exit repeat
				set p to (name of parentBox) & "/" & p
				set cur to parentBox
			on error
				exit repeat
			end try
		end repeat
		return p
	end tell
end box_path

on box_paths(boxes)
	set pathList to {}
	repeat with mb in boxes
		set end of pathList to my box_path(contents of mb)
	end repeat
	return pathList
end box_paths

on list_accounts()
	tell application "Mail"
		set rows to {}
		repeat with a in accounts
			set end of rows to {name of a, (account type of a) as text, enabled of a, my box_paths(mailboxes of a)}
		end repeat
		-- Les dossiers locaux (« Sur mon Mac ») n'ont pas de compte : nom vide.
		set end of rows to {"", "local", true, my box_paths(mailboxes)}
		return rows
	end tell
end list_accounts

on account_name_of(m)
	tell application "Mail"
		try
			return name of account of (mailbox of m)
		on error
			return ""
		end try
	end tell
end account_name_of

on selected_message()
	tell application "Mail"
		set picked to {}
		try
			set s to selection
			if s is not missing value then set picked to s as list
		end try
		-- La sélection de l'application est vide quand Mail n'est pas au premier plan : on lit les visionneuses.
		if (count of picked) is 0 then
			repeat with v in message viewers
				set vs to selected messages of v
				if vs is not missing value then set picked to picked & vs
			end repeat
		end if
		if (count of picked) is 0 then error "NO_SELECTION" number 9001
		-- Un clic sélectionne toute la conversation : on lit le message le plus récent.
		set best to item 1 of picked
		set bestDate to date received of best
		repeat with m in picked
			set d to date received of m
			if d > bestDate then
				set best to contents of m
				set bestDate to d
			end if
		end repeat
		return best
	end tell
end selected_message

on selection_count()
	tell application "Mail"
		set n to count of (selection as list)
		if n is 0 then
			repeat with v in message viewers
				set vs to selected messages of v
				if vs is not missing value then set n to n + (count of vs)
			end repeat
		end if
		return n
	end tell
end selection_count

on read_selection(maxChars)
	set m to my selected_message()
	set acc to my account_name_of(m)
	tell application "Mail"
		set mb to mailbox of m
		set t to (content of m) as text
		set cut to false
		if (count of characters of t) > maxChars then
			set t to text 1 thru maxChars of t
			set cut to true
		end if
		set rt to ""
		try
			set r to reply to of m
			if r is not missing value then set rt to r as text
		end try
		-- Le numéro du message dans Mail suit la lecture : les actions confirmées visent ce message-là.
		return {message id of m, subject of m, sender of m, acc, my box_path(mb), t, cut, my selection_count(), rt, id of m}
	end tell
end read_selection

on find_message(expectedID, accountName, boxName)
	-- Les actions ne se fient jamais à la sélection de Mail, qui change dès que l'utilisateur clique :
	-- elles retrouvent le message par son Message-ID dans le dossier où il a été lu.
	tell application "Mail"
		try
			if accountName is "" then
				set src to mailbox boxName
			else
				set src to mailbox boxName of account accountName
			end if
			set hits to (messages of src whose message id is expectedID)
		on error
			error "MESSAGE_NOT_FOUND" number 9003
		end try
		if (count of hits) is 0 then error "MESSAGE_NOT_FOUND" number 9003
		-- Un expéditeur peut reprendre le Message-ID d'un autre message du fil : rien ne dit alors lequel
		-- l'utilisateur a choisi, et une action confirmée sur l'un ne doit pas toucher l'autre.
		if (count of hits) > 1 then error "AMBIGUOUS_MESSAGE" number 9006
		return item 1 of hits
	end tell
end find_message

on find_picked(mailID, expectedID, accountName, boxName)
	-- Le message que l'utilisateur a choisi, par son numéro dans Mail : une copie du même message (reçue
	-- deux fois, directement et par une liste) ou un message qui reprend son Message-ID ne le remplace
	-- jamais. Sans numéro (0), la recherche par Message-ID de find_message.
	if mailID is 0 then return my find_message(expectedID, accountName, boxName)
	tell application "Mail"
		try
			if accountName is "" then
				set src to mailbox boxName
			else
				set src to mailbox boxName of account accountName
			end if
			set hits to (messages of src whose id is mailID)
		on error
			error "MESSAGE_NOT_FOUND" number 9003
		end try
		if (count of hits) is not 1 then error "MESSAGE_NOT_FOUND" number 9003
		set m to item 1 of hits
		-- Un numéro repris par un autre message (un dossier reconstruit) ne suffit pas : le Message-ID lu doit suivre.
		if expectedID is not "" and (message id of m) is not expectedID then error "MESSAGE_NOT_FOUND" number 9003
		return m
	end tell
end find_picked

on move_message(expectedID, accountName, boxName, destName, mailID)
	set m to my find_picked(mailID, expectedID, accountName, boxName)
	tell application "Mail"
		try
			if accountName is "" then
				set dest to mailbox destName
			else
				set dest to mailbox destName of account accountName
			end if
			get name of dest
		on error
			error "MAILBOX_NOT_FOUND" number 9005
		end try
		set mailbox of m to dest
		repeat 20 times
			if (count of (messages of dest whose message id is expectedID)) > 0 then return true
			delay 0.5
		end repeat
		return false
	end tell
end move_message

on echo_text(t)
	return t
end echo_text

on reply_draft(expectedID, accountName, boxName, replyText, toAll, mailID)
	set m to my find_picked(mailID, expectedID, accountName, boxName)
	tell application "Mail"
		set r to reply m reply to all toAll without opening window
		-- Le contenu est écrit avant d'afficher la fenêtre : écrit après, il viderait le corps.
		set content of r to replyText
		delay 0.5
		set visible of r to true
		activate
		return true
	end tell
end reply_draft
