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
	set cap to (item 3 of argv) as integer
	set runCount to (count of argv) - 3
	set recordList to {}
	with timeout of 300 seconds
		set mb to target_box(acctName, boxPath)
		repeat with k from 1 to runCount
			set AppleScript's text item delimiters to ":"
			set runEnds to text items of (item (k + 3) of argv)
			set AppleScript's text item delimiters to ""
			set a to (item 1 of runEnds) as integer
			set b to (item 2 of runEnds) as integer
			try
				tell application "Mail"
					set idList to id of messages a thru b of mb
					set sourceList to source of messages a thru b of mb
				end tell
				if (count of idList) = (count of sourceList) then
					repeat with i from 1 to count of idList
						set src to ""
						try
							set src to (item i of sourceList) as text
						end try
						set cut to "false"
						if (length of src) > cap then
							set src to text 1 thru cap of src
							set cut to "true"
						end if
						set end of recordList to join_list({(item i of idList) as text, cut, scrub(src)}, US)
					end repeat
				end if
			end try
			report((k * 100) div runCount)
		end repeat
	end timeout
	return join_list(recordList, RS)
end run
