namespace suitedb {}
