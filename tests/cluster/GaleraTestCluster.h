#pragma once

#include "NativeConnection.h"
#include "TestServer.h"

#include <QList>

// The run's three-node Galera cluster (TBLCREATE_TEST_GALERA_* variables,
// see scripts/galera-test-cluster): the nodes' client ports on one loopback
// address, the test user, and the commands that kill and start a node and
// run statements as the nodes' administrator. Nodes count from 1.
class GaleraTestCluster : public TestServer
{
public:
    static const GaleraTestCluster &ofThisRun();

    int nodes() const { return int(m_ports.size()); }
    int portOf(int node) const { return m_ports.value(node - 1, -1); }
    // "host:port,host:port,..." for every node, as Connector/C takes a host list.
    QString hostList() const;

    // The test user's connection to `database` on `node`. Its reads wait
    // until the node has applied what the cluster committed before them.
    NativeConnection connectionTo(int node, const QString &database) const;

    // Kills the node without a word (SIGKILL), or starts it again and waits
    // until it has rejoined; false with the reason in `error`.
    bool kill(int node, QString *error) const;
    bool start(int node, QString *error) const;
    // Runs `statements` as the administrator on `node`; false with the reason in `error`.
    bool administer(int node, const QString &statements, QString *error) const;

    // Scratch databases are made on node 1; the cluster gives them to the others.
    ScratchServer scratchServer() const override;

private:
    GaleraTestCluster();
    bool runCommand(const QString &program, const QStringList &arguments, const QByteArray &input,
                    QString *error) const;

    QList<int> m_ports;
    QString m_administer;
};
