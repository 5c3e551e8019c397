-- Met à la corbeille de son compte chaque message dont l'id est donné.
-- Arguments : le nom du compte (vide pour « Sur mon Mac »), le chemin du dossier, puis un id par argument.
-- Résultat : le nombre de messages supprimés. Un id qui ne correspond plus à aucun message est sauté ;
-- toute autre erreur (délai dépassé, refus) arrête le lot avec cette erreur.

on run argv
	set acctName to item 1 of argv
	set boxPath to item 2 of argv
	set deletedCount to 0
	with timeout of 600 seconds
		tell application "Mail"
			if acctName is "" then
				set mb to mailbox boxPath
			else
				set mb to mailbox boxPath of account acctName
			end if
			repeat with i from 3 to count of argv
				set n to (item i of argv) as integer
				try
					set found to (messages of mb whose id is n)
					if (count of found) is 1 then
						delete item 1 of found
						set deletedCount to deletedCount + 1
					end if
				on error errText number errNum
					-- -1728 : le message a disparu entre la recherche et la suppression.
					if errNum is not -1728 then error errText number errNum
				end try
			end repeat
		end tell
	end timeout
	return deletedCount
end run
