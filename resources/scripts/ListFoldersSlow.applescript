-- Separators inside an account or folder name would break the listing formats: they become spaces.
on clean_name(t)
	set AppleScript's text item delimiters to {character id 28, character id 29, character id 30, character id 31}
	set parts to text items of (t as text)
	set AppleScript's text item delimiters to " "
	set t to parts as text
	set AppleScript's text item delimiters to ""
	return t
end clean_name

on box_path(mb)
	tell application "Mail"
		set p to my clean_name(name of mb)
		set cur to mb
		repeat 12 times
			try
				set parentBox to container of cur
				if parentBox is missing value then exit repeat
				set k to class of parentBox
				if k is not container and k is not mailbox then exit repeat
				set p to my clean_name(name of parentBox) & "/" & p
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

on run argv
	require_mail()
	set US to character id 31
	set RS to character id 30
	set recordList to {}
	tell application "Mail" to set accountList to every account whose enabled is true
	repeat with acct in accountList
		tell application "Mail" to set acctName to name of acct
		set acctName to clean_name(acctName)
		if (count of argv) is 0 or argv contains acctName then
			set rec to {acctName}
			tell application "Mail" to set boxList to every mailbox of acct
			repeat with mb in boxList
				set end of rec to box_path(mb)
			end repeat
			set end of recordList to join_list(rec, US)
		end if
	end repeat
	if (count of argv) is 0 then
		set rec to {""}
		tell application "Mail" to set localBoxes to every mailbox
		repeat with mb in localBoxes
			set end of rec to box_path(mb)
		end repeat
		set end of recordList to join_list(rec, US)
	end if
	return join_list(recordList, RS)
end run
