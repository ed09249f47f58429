CLEARALL
; LEDGER.SC - monthly ledger update for SURVEYOR demonstration data
; Posts the open entries of the journal table to the ledger, closes the
; period and prints the trial balance.  Run from the main menu script.
;
; Tables used:  Journal    the entries of the period, one record each
;               Ledger     one record per account and period
;               Accounts   the chart of accounts
;

PROC CheckTables()
	PRIVATE t
	FOREACH t IN ["Journal", "Ledger", "Accounts"]
		IF NOT ISTABLE(t) THEN
			MESSAGE "Table " + t + " is missing; the ledger update cannot run without it."
			SLEEP 2000
			RETURN False
		ENDIF
	ENDFOREACH
	RETURN True
ENDPROC

PROC PostEntry(acct, amount, period)
	; Find the ledger record of the account and period, or start a new one
	MOVETO [Ledger]
	LOCATE acct, period
	IF NOT RETVAL THEN
		INS
		[Account] = acct
		[Period]  = period
		[Balance] = 0
	ENDIF
	[Balance] = [Balance] + amount		; debit positive, credit negative
	POSTRECORD NOPOST LEAVELOCKED
ENDPROC

PROC PostJournal(period)
	PRIVATE n, total
	n = 0
	total = 0
	COEDIT "Journal"
	SCAN FOR [Status] = "Open" AND [Period] = period:
		PostEntry([Account], [Amount], period)
		MOVETO [Journal]
		[Status] = "Posted"
		n = n + 1
		total = total + [Amount]
		IF MOD(n, 50) = 0 THEN
			MESSAGE "Posted ", n, " entries so far; running total ", FORMAT("W12.2,EC", total)
		ENDIF
	ENDSCAN
	DO_IT!
	RETURN n
ENDPROC

PROC CloseJan()
	; Period 01: carry the closing balances of Jan into the opening balances of the next period
	PRIVATE next
	next = 2
	QUERY
		Ledger | Account | Period  | Balance      |
		       | _acct   | 1       | calc _bal   |
	ENDQUERY
	DO_IT!
	CarryForward("Answer", next)	; writes one opening record per account into Ledger
ENDPROC

PROC CloseFeb()
	; Period 02: carry the closing balances of Feb into the opening balances of the next period
	PRIVATE next
	next = 3
	QUERY
		Ledger | Account | Period  | Balance      |
		       | _acct   | 2       | calc _bal   |
	ENDQUERY
	DO_IT!
	CarryForward("Answer", next)	; writes one opening record per account into Ledger
ENDPROC

PROC CloseMar()
	; Period 03: carry the closing balances of Mar into the opening balances of the next period
	PRIVATE next
	next = 4
	QUERY
		Ledger | Account | Period  | Balance      |
		       | _acct   | 3       | calc _bal   |
	ENDQUERY
	DO_IT!
	CarryForward("Answer", next)	; writes one opening record per account into Ledger
ENDPROC

PROC CloseApr()
	; Period 04: carry the closing balances of Apr into the opening balances of the next period
	PRIVATE next
	next = 5
	QUERY
		Ledger | Account | Period  | Balance      |
		       | _acct   | 4       | calc _bal   |
	ENDQUERY
	DO_IT!
	CarryForward("Answer", next)	; writes one opening record per account into Ledger
ENDPROC

PROC CloseMay()
	; Period 05: carry the closing balances of May into the opening balances of the next period
	PRIVATE next
	next = 6
	QUERY
		Ledger | Account | Period  | Balance      |
		       | _acct   | 5       | calc _bal   |
	ENDQUERY
	DO_IT!
	CarryForward("Answer", next)	; writes one opening record per account into Ledger
ENDPROC

PROC CloseJun()
	; Period 06: carry the closing balances of Jun into the opening balances of the next period
	PRIVATE next
	next = 7
	QUERY
		Ledger | Account | Period  | Balance      |
		       | _acct   | 6       | calc _bal   |
	ENDQUERY
	DO_IT!
	CarryForward("Answer", next)	; writes one opening record per account into Ledger
ENDPROC

PROC TrialBalance(period)
	PRIVATE debit, credit
	debit = 0
	credit = 0
	VIEW "Ledger"
	SCAN FOR [Period] = period:
		IF [Balance] > 0 THEN debit = debit + [Balance] ELSE credit = credit - [Balance] ENDIF
	ENDSCAN
	CLEARIMAGE
	IF debit <> credit THEN
		BEEP
		MESSAGE "Trial balance for period ", period, " is out by ", FORMAT("W12.2,EC", debit - credit), "; check the journal before closing."
		RETURN False
	ENDIF
	RETURN True
ENDPROC
; ---- Main part of the script ----

CLEAR
@ 2, 10 ?? "L_E_D_G_E_R update"
IF NOT CheckTables() THEN
	RETURN
ENDIF
period = NUMVAL(SUBSTR(STRVAL(TODAY()), 4, 2))
posted = PostJournal(period)
IF TrialBalance(period) THEN
	SWITCH
		CASE period = 1:  CloseJan()
		CASE period = 2:  CloseFeb()
		CASE period = 3:  CloseMar()
		CASE period = 4:  CloseApr()
		CASE period = 5:  CloseMay()
		CASE period = 6:  CloseJun()
		OTHERWISE:        MESSAGE "Periods 7 to 12 are closed from the year-end script, not from this one."
	ENDSWITCH
ENDIF
MESSAGE posted, " entries posted to the ledger."
SLEEP 1500
RELEASE VARS ALL
RETURN
