# pytds (Debian's python3-tds) with its default settings against the protocol test server: a
# batch, a procedure called by RPC and a parameterised statement (sp_executesql), in the
# transaction pytds opens itself. Prints what it read; exits 1 with the reason on any failure.
import sys

import pytds

port = int(sys.argv[1])
with pytds.connect(server="127.0.0.1", port=port, database="BrevaliaOne", user="nuv", password="+-482915") as conn:
    cursor = conn.cursor()
    cursor.execute("SELECT IDVER FROM SYSDATA")
    print("batch", cursor.fetchall()[0][0])
    cursor.callproc("nuvGetDespachos", {"@OPCION": "C", "@IdCD": 1})
    print("rpc", len(cursor.fetchall()))
    cursor.execute("SELECT NOMCORP FROM SYSDATA WHERE IDVER = %s", ("1.0.0.250",))
    print("parameters", cursor.fetchall()[0][0])
    conn.commit()
