-- Liste de tous les messages d'un dossier, pour le nettoyage.
-- Arguments : le nom du compte (vide pour « Sur mon Mac ») et le chemin du dossier.
-- Résultat : six listes séparées par RS (ids, expéditeurs, objets, tailles en octets, âges en
-- secondes, drapeaux), chaque liste jointe par US.

script Fast
	property inList : {}
	property outList : {}
end script

on box_path(mb)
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
	end tell
	return p
end box_path

on join_list(theList, sep)
	set AppleScript's text item delimiters to sep
	set theText to theList as text
	set AppleScript's text item delimiters to ""
	return theText
end join_list

-- Ne lance jamais Mail : s'il est fermé, l'app le dit.
on require_mail()
	if application "Mail" is not running then error "Mail n'est pas ouvert." number -600
end require_mail

-- Un séparateur dans un expéditeur ou un objet décalerait les six listes : il devient une espace.
on scrub(t)
	set AppleScript's text item delimiters to {character id 28, character id 29, character id 30, character id 31}
	set parts to text items of t
	set AppleScript's text item delimiters to " "
	set t to parts as text
	set AppleScript's text item delimiters to ""
	return t
end scrub

on has_separator(t)
	repeat with c in {character id 28, character id 29, character id 30, character id 31}
		if t contains (contents of c) then return true
	end repeat
	return false
end has_separator

-- La liste telle quelle quand elle se convertit d'un bloc et ne contient aucun séparateur ;
-- sinon élément par élément (un objet ou un expéditeur absent devient ""), séparateurs remplacés.
on clean_texts(theList)
	set Fast's inList to theList
	try
		set AppleScript's text item delimiters to ""
		set probe to (Fast's inList) as text
		if not has_separator(probe) then return theList
	end try
	set Fast's outList to {}
	repeat with i from 1 to count of Fast's inList
		try
			set t to (item i of Fast's inList) as text
		on error
			set t to ""
		end try
		set end of Fast's outList to scrub(t)
	end repeat
	return Fast's outList
end clean_texts

on report(p)
	log "PROGRESS " & p
end report

on run argv
	require_mail()
	set acctName to item 1 of argv
	set boxPath to item 2 of argv
	set US to character id 31
	set RS to character id 30
	report(2)
	with timeout of 600 seconds
		tell application "Mail"
			if acctName is "" then
				set mb to mailbox boxPath
			else
				set mb to mailbox boxPath of account acctName
			end if
			set idList to id of every message of mb
			my report(16)
			set senderList to sender of every message of mb
			my report(28)
			set subjectList to subject of every message of mb
			my report(40)
			set sizeList to message size of every message of mb
			my report(52)
			set dateList to date received of every message of mb
			my report(64)
			set flagList to flagged status of every message of mb
			my report(76)
			set idCheck to id of every message of mb
			my report(88)
		end tell
	end timeout
	-- Les six listes ne sont alignées que si le dossier n'a pas changé entre-temps.
	if idCheck is not equal to idList then error "MAILBOX_CHANGED" number 9010
	set nowDate to current date
	set total to count of dateList
	set Fast's inList to dateList
	set Fast's outList to {}
	repeat with i from 1 to total
		try
			set end of Fast's outList to ((nowDate - (item i of Fast's inList)) as integer)
		on error
			set end of Fast's outList to -1
		end try
		if i mod 2500 = 0 then report(88 + (i * 8 div total))
	end repeat
	set ageList to Fast's outList
	report(97)
	set senderText to join_list(clean_texts(senderList), US)
	set subjectText to join_list(clean_texts(subjectList), US)
	return join_list({join_list(idList, US), senderText, subjectText, join_list(sizeList, US), join_list(ageList, US), join_list(flagList, US)}, RS)
end run
