// tedious with TDS 7.1 against the protocol test server: a procedure called by RPC, then a batch.
// Prints what it read; exits 1 with the reason on any failure.
const { Connection, Request, TYPES } = require('tedious');

const fail = (where, error) => {
    console.error(where + ': ' + (error && error.message));
    process.exit(1);
};
const connection = new Connection({
    server: '127.0.0.1',
    authentication: { type: 'default', options: { userName: 'nuv', password: '+-482915' } },
    options: { port: Number(process.argv[2]), database: 'BrevaliaOne', tdsVersion: '7_1', encrypt: false },
});
connection.on('connect', (error) => {
    if (error)
        fail('connect', error);
    let rows = 0;
    const call = new Request('nuvGetDespachos', (callError) => {
        if (callError)
            fail('rpc', callError);
        console.log('rpc ' + rows);
        const versions = [];
        const batch = new Request('SELECT IDVER FROM SYSDATA', (batchError) => {
            if (batchError)
                fail('batch', batchError);
            console.log('batch ' + versions.join(','));
            connection.close();
        });
        batch.on('row', (columns) => versions.push(columns[0].value));
        connection.execSqlBatch(batch);
    });
    call.addParameter('OPCION', TYPES.VarChar, 'C');
    call.addParameter('IdCD', TYPES.Int, 1);
    call.on('row', () => ++rows);
    connection.callProcedure(call);
});
connection.on('error', (error) => fail('connection', error));
connection.connect();
