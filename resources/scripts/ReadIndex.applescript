on join_list(theList, sep)
	set AppleScript's text item delimiters to sep
	set theText to theList as text
	set AppleScript's text item delimiters to ""
	return theText
end join_list

on report(p)
	log "PROGRESS " & p
end report

-- Ne lance jamais Mail : s'il est fermé, l'app le dit.
on require_mail()
	if application "Mail" is not running then error "Mail n'est pas ouvert." number -600
end require_mail

on scrub(t)
	try
		set t to t as text
	on error
		return ""
	end try
	set AppleScript's text item delimiters to {character id 30, character id 31}
	set parts to text items of t
	set AppleScript's text item delimiters to " "
	set t to parts as text
	set AppleScript's text item delimiters to ""
	return t
end scrub

on target_box(acctName, boxPath)
	tell application "Mail"
		if acctName is "" then return mailbox boxPath
		return mailbox boxPath of account acctName
	end tell
end target_box

on run argv
	require_mail()
	set US to character id 31
	set RS to character id 30
	set acctName to item 1 of argv
	set boxPath to item 2 of argv
	report(5)
	with timeout of 300 seconds
		set mb to target_box(acctName, boxPath)
		tell application "Mail"
			set idList to id of every message of mb
			my report(40)
			set dateList to date received of every message of mb
		end tell
	end timeout
	report(70)
	set now to current date
	script Fast
		property inList : {}
		property outList : {}
	end script
	set Fast's inList to dateList
	repeat with i from 1 to count of Fast's inList
		try
			set age to (now - (item i of Fast's inList)) as integer
			-- A clock slightly ahead of ours still means "just arrived", never "unknown".
			if age < 0 then set age to 0
			set end of Fast's outList to age
		on error
			set end of Fast's outList to -1
		end try
	end repeat
	report(100)
	return join_list(idList, US) & RS & join_list(Fast's outList, US)
end run
