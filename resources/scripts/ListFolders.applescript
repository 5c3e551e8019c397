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

on run
	require_mail()
	set US to character id 31
	set RS to character id 30
	set GS to character id 29
	set FS to character id 28
	set recordList to {}
	tell application "Mail" to set accountList to every account whose enabled is true
	repeat with acct in accountList
		-- One request for the names of the folders and one for the names of their containers,
		-- whatever the number of folders.
		tell application "Mail"
			set acctName to name of acct
			set nameList to name of every mailbox of acct
			set parentList to name of container of every mailbox of acct
		end tell
		set acctName to clean_name(acctName)
		set cleanNames to {}
		repeat with n in nameList
			set end of cleanNames to clean_name(n)
		end repeat
		set cleanParents to {}
		repeat with n in parentList
			set end of cleanParents to clean_name(n)
		end repeat
		set samples to {}
		set seen to {}
		repeat with i from 1 to count of cleanParents
			set parentName to item i of cleanParents
			if parentName is not "missing value" and parentName is not acctName and parentName is not "" ¬
				and cleanNames does not contain parentName and seen does not contain parentName then
				set end of seen to parentName
				tell application "Mail" to set sampleBox to mailbox i of acct
				set end of samples to parentName & FS & (item i of cleanNames) & FS & box_path(sampleBox)
			end if
		end repeat
		set end of recordList to acctName & GS & join_list(cleanNames, US) & GS & join_list(cleanParents, US) & GS & join_list(samples, US)
	end repeat
	tell application "Mail" to set localBoxes to every mailbox
	set localPaths to {}
	set localParents to {}
	repeat with mb in localBoxes
		set end of localPaths to box_path(mb)
		set end of localParents to ""
	end repeat
	set end of recordList to "" & GS & join_list(localPaths, US) & GS & join_list(localParents, US)
	return join_list(recordList, RS)
end run
